#include "picture/Settings.h"

#include <algorithm>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include "core/OwnFiles.h"
#include "picture/Paths.h"

namespace pelvane {

QString SettingsFile::Problem() const
{
    // Followed as QSettings would follow it, but only looked at.
    struct stat st {};
    // A path stat cannot reach, such as a file not made yet, is no problem: Open hands it to
    // QSettings as it is.
    if (::stat(QFile::encodeName(path_).constData(), &st) != 0)
        return {};
    const auto ignored = [this](const QString& why) {
        return QCoreApplication::translate("pelvane::SettingsFile", "The settings file %1 is ignored: %2.")
            .arg(path_, why);
    };
    if (!S_ISREG(st.st_mode))
        return ignored(QCoreApplication::translate("pelvane::SettingsFile", "it is %1, not a regular file")
                           .arg(QString::fromStdString(WhatIs(st))));
    // What this program writes there stays far below the limit; a file past
    // it is most likely one that older versions filled with a line for
    // every bitmap edited, which the user can still mend.
    if (st.st_size > SizeLimit)
        return QCoreApplication::translate(
                   "pelvane::SettingsFile",
                   "The settings file %1 is ignored: it is larger than 1 MiB, far more than any settings file "
                   "holds. To have it read again, delete the lines under its [editedBitmaps] heading (older "
                   "versions kept a line there for every bitmap edited) or whatever else made it grow, or "
                   "delete the file, which starts the settings anew.")
            .arg(path_);
    return {};
}

std::unique_ptr<QSettings> SettingsFile::Open(const QString& group) const
{
    QString path = path_;
    if (!Problem().isEmpty()) {
        if (!standIn_)
            standIn_ = std::make_shared<QTemporaryDir>();
        path = standIn_->filePath(QStringLiteral("pelvane.ini"));
    }
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (!group.isEmpty())
        settings->beginGroup(group);
    return settings;
}

QString PreferencesFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/pelvane/pelvane.ini");
}

HistoryLimits HistoryLimitsFrom(const SettingsFile& settings)
{
    HistoryLimits limits;
    const std::unique_ptr<QSettings> history = settings.Open(QStringLiteral("History"));
    bool ok = false;
    const qulonglong versions = history->value(QStringLiteral("VersionsPerTexture")).toULongLong(&ok);
    // A value that is not a number leaves ok false, and zero counts as unset too; both keep the
    // default. Anything larger is capped at 1 << 20, which is 1,048,576 versions.
    if (ok && versions > 0)
        limits.versionsPerTexture = static_cast<std::size_t>(std::min<qulonglong>(versions, 1u << 20));
    const qulonglong megaBytes = history->value(QStringLiteral("MegaBytes")).toULongLong(&ok);
    // Megabytes become bytes by shifting 20 bits: 200 gives 200 × 1,048,576 = 209,715,200. The cap
    // of 1 << 30 keeps the result at most 2^50, well inside 64 bits.
    if (ok && megaBytes > 0)
        limits.totalBytes = static_cast<std::uint64_t>(std::min<qulonglong>(megaBytes, 1u << 30)) << 20;
    return limits;
}

}  // namespace pelvane

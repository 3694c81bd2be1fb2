/*
 * Opens the INI settings file at `path_`, entering `group` when one is given, and gives the
 * preferences file's path under the platform's per-user configuration folder.
 */
#include "widgets/Settings.h"

#include <QStandardPaths>

namespace pelvane {

std::unique_ptr<QSettings> SettingsFile::Open(const QString& group) const
{
    auto settings = std::make_unique<QSettings>(path_, QSettings::IniFormat);
    if (!group.isEmpty())
        settings->beginGroup(group);
    return settings;
}

QString PreferencesFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/pelvane/pelvane.ini");
}

}  // namespace pelvane

// What the program remembers between runs: the folder each file dialog
// last used, the files opened last, the paint program to edit in, and
// what was last written to each bitmap edited in it.
#pragma once

#include <memory>

#include <QSettings>
#include <QString>
#include <QStringList>

#include "picture/Settings.h"

namespace pelvane {

class Preferences {
public:
    static constexpr int RecentCount = 10;

    // Kept in the INI file `file`, made when something is first kept.
    explicit Preferences(const QString& file);

    // The settings file these are kept in, which the other windows share.
    const SettingsFile& File() const { return file_; }

    QString LastFolder(const QString& dialog) const;
    void SetLastFolder(const QString& dialog, const QString& folder);

    // The most recent first.
    QStringList RecentFiles() const;
    void AddRecentFile(const QString& path);
    void RemoveRecentFile(const QString& path);

    // A command line that the bitmap's path is added to; empty for the
    // desktop's own program for bitmaps.
    QString PaintProgram() const;
    void SetPaintProgram(const QString& command);

    // A fingerprint of what the program last wrote to the bitmap of an
    // edit at `path`, or took back from it; empty when there is none.
    QByteArray EditedBitmap(const QString& path) const;
    void SetEditedBitmap(const QString& path, const QByteArray& fingerprint);

private:
    void Keep(const QString& key, const QVariant& value);

    SettingsFile file_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace pelvane

// What the program remembers between runs: the folder each file dialog
// last used, the files opened last, the paint program to edit in, and
// what was last written to each bitmap edited in it.
#pragma once

#include <memory>
#include <string>

#include <QSettings>
#include <QString>
#include <QStringList>

#include "app/EditedBitmaps.h"
#include "picture/Settings.h"

namespace pelvane {

class Preferences {
public:
    static constexpr int RecentCount = 10;
    // The longest text kept as one value: far longer than any folder or
    // file (4,096 bytes, as text at most three times that) or command
    // anyone types, and short enough that everything kept stays far below
    // the settings file's SizeLimit. A longer one is not kept.
    static constexpr qsizetype LongestValue = 16384;

    // Kept in the INI file `file`, made when something is first kept, and
    // the fingerprints of edited bitmaps apart from it, in
    // `editedBitmapsFile` (EditedBitmapsFileBeside; empty keeps them for
    // this run alone). Fingerprints that an older version kept in the
    // settings file are moved there.
    Preferences(const QString& file, const std::string& editedBitmapsFile);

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
    // False when the command is longer than LongestValue, and not kept.
    bool SetPaintProgram(const QString& command);

    // A fingerprint of what the program last wrote to the bitmap of an
    // edit at `path`, or took back from it; empty when there is none.
    QByteArray EditedBitmap(const QString& path);
    void SetEditedBitmap(const QString& path, const QByteArray& fingerprint);

private:
    // False when the value is too long to keep (LongestValue).
    bool Keep(const QString& key, const QVariant& value);
    // Moves the fingerprints an older version kept in the settings file's
    // [editedBitmaps] group to editedBitmaps_, and removes the group once
    // they are kept there for the runs after.
    void MoveOldEditedBitmaps();

    SettingsFile file_;
    std::unique_ptr<QSettings> settings_;
    EditedBitmaps editedBitmaps_;
};

}  // namespace pelvane

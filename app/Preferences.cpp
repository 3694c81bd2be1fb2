/*
 * Keeps the program's preferences in a QSettings opened from the SettingsFile when the object is
 * built, and writes every value through Keep, which refuses any text longer than LongestValue and
 * syncs at once. Fingerprints of edited bitmaps live in a separate EditedBitmaps store. The
 * constructor first moves any fingerprints left in the settings file's old group into that store.
 */
#include "app/Preferences.h"

#include <algorithm>

namespace pelvane {

namespace {

const QString RecentKey = QStringLiteral("recent/files");
const QString PaintProgramKey = QStringLiteral("edit/paintProgram");
// Where an older version kept the fingerprints of edited bitmaps, a line
// for every bitmap ever edited.
const QString OldEditedBitmapsGroup = QStringLiteral("editedBitmaps");

QString FolderKey(const QString& dialog)
{
    // Each dialog has its own key, so "TemplateFile" is kept as folders/TemplateFile.
    return QStringLiteral("folders/") + dialog;
}

}  // namespace

Preferences::Preferences(const QString& file, const std::string& editedBitmapsFile)
    : file_(file), settings_(file_.Open()), editedBitmaps_(editedBitmapsFile)
{
    MoveOldEditedBitmaps();
}

void Preferences::MoveOldEditedBitmaps()
{
    settings_->beginGroup(OldEditedBitmapsGroup);
    std::vector<EditedBitmaps::Keyed> old;
    // Each key becomes a Latin-1 path name, and its value is the fingerprint decoded from hex
    // text.
    for (const QString& key : settings_->childKeys())
        old.push_back({key.toLatin1(), QByteArray::fromHex(settings_->value(key).toString().toLatin1())});
    settings_->endGroup();
    // The old group is removed only when TakeOver succeeds, so a run whose move fails leaves it
    // for the next run to try again.
    if (old.empty() || !editedBitmaps_.TakeOver(old))
        return;
    settings_->remove(OldEditedBitmapsGroup);
    settings_->sync();
}

bool Preferences::Keep(const QString& key, const QVariant& value)
{
    // A plain string converts to a one-item list, so a folder or a command is checked like the
    // recent list. If any item is longer than LongestValue, the whole value is refused and nothing
    // is written.
    const QStringList texts = value.toStringList();
    if (std::any_of(texts.begin(), texts.end(), [](const QString& text) { return text.size() > LongestValue; }))
        return false;
    settings_->setValue(key, value);
    // Written at once: another run, or a crash, comes before any later sync.
    settings_->sync();
    return true;
}

QString Preferences::LastFolder(const QString& dialog) const
{
    return settings_->value(FolderKey(dialog)).toString();
}

void Preferences::SetLastFolder(const QString& dialog, const QString& folder)
{
    Keep(FolderKey(dialog), folder);
}

QStringList Preferences::RecentFiles() const
{
    // The list is cut to RecentCount even when the file holds more.
    return settings_->value(RecentKey).toStringList().mid(0, RecentCount);
}

void Preferences::AddRecentFile(const QString& path)
{
    QStringList files = RecentFiles();
    // A path already listed moves to the front instead of appearing twice. With ten files listed,
    // adding a new one drops the oldest.
    files.removeAll(path);
    files.prepend(path);
    Keep(RecentKey, files.mid(0, RecentCount));
}

void Preferences::RemoveRecentFile(const QString& path)
{
    QStringList files = RecentFiles();
    files.removeAll(path);
    Keep(RecentKey, files);
}

QString Preferences::PaintProgram() const
{
    return settings_->value(PaintProgramKey).toString();
}

bool Preferences::SetPaintProgram(const QString& command)
{
    return Keep(PaintProgramKey, command);
}

QByteArray Preferences::EditedBitmap(const QString& path)
{
    return editedBitmaps_.Fingerprint(path);
}

void Preferences::SetEditedBitmap(const QString& path, const QByteArray& fingerprint)
{
    editedBitmaps_.Keep(path, fingerprint);
}

}  // namespace pelvane

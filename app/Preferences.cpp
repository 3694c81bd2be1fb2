#include "app/Preferences.h"

#include <QCryptographicHash>

namespace pelvane {

namespace {

const QString RecentKey = QStringLiteral("recent/files");
const QString PaintProgramKey = QStringLiteral("edit/paintProgram");

QString FolderKey(const QString& dialog)
{
    return QStringLiteral("folders/") + dialog;
}

// A path may hold any character, "/" among them, which a key may not: the
// key is a fingerprint of the path.
QString EditedBitmapKey(const QString& path)
{
    return QStringLiteral("editedBitmaps/")
           + QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex());
}

}  // namespace

Preferences::Preferences(const QString& file) : file_(file), settings_(file_.Open()) {}

void Preferences::Keep(const QString& key, const QVariant& value)
{
    settings_->setValue(key, value);
    // Written at once: another run, or a crash, comes before any later sync.
    settings_->sync();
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
    return settings_->value(RecentKey).toStringList().mid(0, RecentCount);
}

void Preferences::AddRecentFile(const QString& path)
{
    QStringList files = RecentFiles();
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

void Preferences::SetPaintProgram(const QString& command)
{
    Keep(PaintProgramKey, command);
}

QByteArray Preferences::EditedBitmap(const QString& path) const
{
    return QByteArray::fromHex(settings_->value(EditedBitmapKey(path)).toString().toLatin1());
}

void Preferences::SetEditedBitmap(const QString& path, const QByteArray& fingerprint)
{
    Keep(EditedBitmapKey(path), QString::fromLatin1(fingerprint.toHex()));
}

}  // namespace pelvane

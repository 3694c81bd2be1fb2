/*
 * Wraps the prompter's file dialog so that each dialog object remembers where it was last used.
 * Show works out the start folder and proposed name, asks the prompter, and on a choice stores the
 * folder in Preferences, under a key from FolderKey, and the file name in memory, per dialog kind
 * and kind of file.
 */
#include "mainwindow/CommonDialog.h"

#include <utility>

#include <QFileInfo>
#include <QWidget>

#include "app/Preferences.h"

namespace pelvane {

CommonDialog::CommonDialog(const QString& name, Prompter& prompter, Preferences& preferences, QWidget* owner)
    : QObject(owner), prompter_(prompter), preferences_(preferences), owner_(owner)
{
    setObjectName(name);
}

// Open dialogs keep one folder under the object name alone; save dialogs keep one per kind of
// file, e.g. "CommonDialog2/bitmaps".
QString CommonDialog::FolderKey(FileDialogRequest::Kind kind, Files files) const
{
    if (kind == FileDialogRequest::Kind::Open)
        return objectName();
    switch (files) {
    case Files::Textures:
        return objectName() + QStringLiteral("/textures");
    case Files::Bitmaps:
        return objectName() + QStringLiteral("/bitmaps");
    case Files::Palettes:
        break;
    }
    return objectName() + QStringLiteral("/palettes");
}

QString CommonDialog::Show(FileDialogRequest::Kind kind, Files files, const QString& filter, const QString& title,
                           const QString& proposed, Start start, FileDialogRequest::Extension extension)
{
    const QString key = FolderKey(kind, files);
    QString folder = preferences_.LastFolder(key);
    // The name last chosen for this kind of file: never a texture's name
    // proposed for a bitmap.
    const auto nameKey = std::pair(kind, files);
    // The first use of a pair inserts and proposes an empty name.
    QString fileName = fileNames_[nameKey];
    if (!proposed.isEmpty()) {
        const QFileInfo info(proposed);
        fileName = info.fileName();
        // A proposed path always supplies the name, but supplies the folder only when none is
        // remembered yet or the caller asks to start there.
        if (folder.isEmpty() || start == Start::Proposed)
            folder = info.path();
    }
    const QString chosen = prompter_.ChooseFile(owner_, {objectName(), kind, title, filter, folder, fileName, extension});
    // A cancelled dialog gives an empty text and leaves both the folder and the name as they were.
    if (!chosen.isEmpty()) {
        const QFileInfo info(chosen);
        preferences_.SetLastFolder(key, info.path());
        fileNames_[nameKey] = info.fileName();
    }
    return chosen;
}

}  // namespace pelvane

#include "moc_CommonDialog.cpp"

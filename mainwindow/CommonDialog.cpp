#include "mainwindow/CommonDialog.h"

#include <QFileInfo>
#include <QWidget>

#include "mainwindow/Preferences.h"

namespace pelvane {

CommonDialog::CommonDialog(const QString& name, Prompter& prompter, Preferences& preferences, QWidget* owner)
    : QObject(owner), prompter_(prompter), preferences_(preferences), owner_(owner)
{
    setObjectName(name);
}

QString CommonDialog::Show(FileDialogRequest::Kind kind, const QString& filter, const QString& title,
                           const QString& proposed, FileDialogRequest::Extension extension)
{
    QString folder = preferences_.LastFolder(objectName());
    QString fileName = fileName_;
    if (!proposed.isEmpty()) {
        const QFileInfo info(proposed);
        fileName = info.fileName();
        if (folder.isEmpty())
            folder = info.path();
    }
    const QString chosen = prompter_.ChooseFile(owner_, {objectName(), kind, title, filter, folder, fileName, extension});
    if (!chosen.isEmpty()) {
        const QFileInfo info(chosen);
        preferences_.SetLastFolder(objectName(), info.path());
        fileName_ = info.fileName();
    }
    return chosen;
}

}  // namespace pelvane

#include "mainwindow/CommonDialog.h"

#include <QFileInfo>
#include <QWidget>

namespace pelvane {

CommonDialog::CommonDialog(const QString& name, Prompter& prompter, QWidget* owner)
    : QObject(owner), prompter_(prompter), owner_(owner)
{
    setObjectName(name);
}

QString CommonDialog::Show(FileDialogRequest::Kind kind, const QString& filter, const QString& title,
                          FileDialogRequest::Extension extension)
{
    const QString chosen =
        prompter_.ChooseFile(owner_, {objectName(), kind, title, filter, folder_, fileName_, extension});
    if (!chosen.isEmpty()) {
        const QFileInfo info(chosen);
        folder_ = info.path();
        fileName_ = info.fileName();
    }
    return chosen;
}

}  // namespace pelvane

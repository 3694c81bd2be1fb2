// A file dialog object of the main window. It keeps the folder and name of
// its last use for the next one, as a dialog control does.
#pragma once

#include <QObject>
#include <QString>

#include "widgets/Prompter.h"

namespace pelvane {

class CommonDialog : public QObject {
    Q_OBJECT
public:
    CommonDialog(const QString& name, Prompter& prompter, QWidget* owner);

    // Shows the dialog; gives the chosen full path, or an empty text.
    QString Show(FileDialogRequest::Kind kind, const QString& filter, const QString& title,
                 FileDialogRequest::Extension extension = FileDialogRequest::Extension::AsTyped);

private:
    Prompter& prompter_;
    QWidget* owner_;
    QString folder_;
    QString fileName_;
};

}  // namespace pelvane

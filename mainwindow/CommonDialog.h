// A file dialog object of the main window: CommonDialog1 is every open
// dialog, CommonDialog2 every save dialog. Each starts in the folder it
// last used, remembered between runs.
#pragma once

#include <QObject>
#include <QString>

#include "widgets/Prompter.h"

namespace pelvane {

class Preferences;

class CommonDialog : public QObject {
    Q_OBJECT
public:
    CommonDialog(const QString& name, Prompter& prompter, Preferences& preferences, QWidget* owner);

    // Shows the dialog; gives the chosen full path, or an empty text.
    // `proposed` is a path whose name the dialog proposes, and whose folder
    // it starts in when it has used none yet; without one it proposes the
    // name last chosen. With `extension` FromFilter, a save dialog's name
    // always ends in a filter's extension: the one typed, else the chosen
    // filter's.
    QString Show(FileDialogRequest::Kind kind, const QString& filter, const QString& title,
                 const QString& proposed = {},
                 FileDialogRequest::Extension extension = FileDialogRequest::Extension::AsTyped);

private:
    Prompter& prompter_;
    Preferences& preferences_;
    QWidget* owner_;
    QString fileName_;
};

}  // namespace pelvane

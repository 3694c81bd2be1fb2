// A file dialog object of the main window: CommonDialog1 is every open
// dialog, CommonDialog2 every save dialog. The open dialog starts in the
// folder it last used; the save dialog in the folder it last used for that
// kind of file (textures, bitmaps, palettes), so that a palette exported
// elsewhere does not send the next texture there. Both are remembered
// between runs.
#pragma once

#include <map>
#include <utility>

#include <QObject>
#include <QString>

#include "widgets/Prompter.h"

namespace pelvane {

class Preferences;

class CommonDialog : public QObject {
    Q_OBJECT
public:
    // The kinds of file a save dialog keeps a folder for.
    enum class Files { Textures, Bitmaps, Palettes };
    // Where the dialog starts: the folder it last used (for the proposed
    // name's folder when it has used none yet), or the proposed name's.
    enum class Start { Remembered, Proposed };

    CommonDialog(const QString& name, Prompter& prompter, Preferences& preferences, QWidget* owner);

    // Shows the dialog; gives the chosen full path, or an empty text.
    // `proposed` is a path whose name the dialog proposes; without one it
    // proposes the name last chosen for `files`. With `extension`
    // FromFilter, a save dialog's name always ends in a filter's extension:
    // the one typed, else the chosen filter's.
    QString Show(FileDialogRequest::Kind kind, Files files, const QString& filter, const QString& title,
                 const QString& proposed = {}, Start start = Start::Remembered,
                 FileDialogRequest::Extension extension = FileDialogRequest::Extension::AsTyped);

private:
    // The name the folder is remembered by.
    QString FolderKey(FileDialogRequest::Kind kind, Files files) const;

    Prompter& prompter_;
    Preferences& preferences_;
    QWidget* owner_;
    // The name last chosen for each kind of dialog and file.
    std::map<std::pair<FileDialogRequest::Kind, Files>, QString> fileNames_;
};

}  // namespace pelvane

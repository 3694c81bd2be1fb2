// The seam between the commands and the person at the screen: every file
// dialog and message box goes through a Prompter, so that tests can answer
// them without showing anything.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "picture/SaveAsTexture.h"

class QWidget;

namespace pelvane {

struct FileDialogRequest {
    enum class Kind { Open, Save };
    QString dialog;  // the dialog object's name, such as "CommonDialog1"
    Kind kind = Kind::Open;
    QString title;
    // Description and pattern pairs, each element separated by "|".
    QString filter;
    // The folder the dialog starts in, and the name it proposes; either may
    // be empty. A save dialog shows the filter that fits the proposed name
    // first, and a name typed without an extension gets the shown filter's
    // (none for "All files").
    QString folder;
    QString fileName;
    // FromFilter: a save dialog's name always ends in the extension of one
    // of the filters: the one typed, else the chosen filter's, which is
    // added; the extension then chooses what kind of file is written.
    enum class Extension { AsTyped, FromFilter };
    Extension extension = Extension::AsTyped;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // The full path of the chosen file, or an empty text when nothing was
    // chosen.
    virtual QString ChooseFile(QWidget* parent, const FileDialogRequest& request) = 0;
    // A message box with an OK button only and no icon; returns once closed.
    virtual void ShowMessage(QWidget* parent, const QString& text, const QString& title) = 0;
    // A question box with these buttons, no icon, `defaultButton` chosen by
    // Enter. Gives the index of the button chosen, or -1 when the box was
    // closed without one.
    virtual int Ask(QWidget* parent, const QString& text, const QString& title, const QStringList& buttons,
                    int defaultButton) = 0;
    // Save as Texture's question: a box with a button for each of its
    // answers, the first chosen by Enter. Gives the answer chosen, or
    // Cancel when the box was closed without one.
    virtual TextureAnswer AskTexture(QWidget* parent, const TextureQuestion& question, const QString& title) = 0;
    // A box asking for one line of text, starting with `text`. Gives the
    // text given, or nothing when the box was cancelled.
    virtual std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& label,
                                           const QString& text) = 0;
};

// Qt's own file dialogs and message boxes.
class QtPrompter : public Prompter {
public:
    QString ChooseFile(QWidget* parent, const FileDialogRequest& request) override;
    void ShowMessage(QWidget* parent, const QString& text, const QString& title) override;
    int Ask(QWidget* parent, const QString& text, const QString& title, const QStringList& buttons,
            int defaultButton) override;
    // The answers' buttons read "Match colours", "Match and dither", "Keep
    // numbers" and "Cancel"; a question with a preview shows it
    // (TextureQuestionBox).
    TextureAnswer AskTexture(QWidget* parent, const TextureQuestion& question, const QString& title) override;
    std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& label,
                                   const QString& text) override;
};

// Qt name filters for a "description |pattern|..." filter text. The
// descriptions stay as written; "*.*" matches every file, with or without
// an extension, and patterns match either case, as they do on the
// platform these textures come from.
QStringList NameFilters(const QString& filter);
// The extension a name typed under the filter's entry `index` gets: that
// of its pattern, such as "bmp" for "*.bmp"; none for a pattern that
// matches more than one extension ("*.*", "*.*af").
QString DefaultSuffix(const QString& filter, int index);
// `name` ending in the extension of entry `index` of a "description
// |pattern|..." filter text whose pattern is "*.ext"; a name that ends in
// the extension of any entry of the filter keeps it, and so do names under
// other patterns.
QString WithFilterExtension(const QString& name, const QString& filter, qsizetype index);

}  // namespace pelvane

// What the window tests share: a Prompter that answers file dialogs from a
// list and collects message boxes, a started main window in a temporary
// work folder, and menu choices made with the mouse.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "core/AppState.h"
#include "mainwindow/Form1.h"
#include "app/Preferences.h"
#include "widgets/Prompter.h"

// Failures print texts, places and colours readably, not as bytes.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << " x " << size.height();
}
inline void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << "(" << point.x() << ", " << point.y() << ")";
}
inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << "(" << rect.x() << ", " << rect.y() << ") " << rect.width() << " x " << rect.height();
}
inline void PrintTo(const QColor& colour, std::ostream* out)
{
    *out << "rgba(" << colour.red() << ", " << colour.green() << ", " << colour.blue() << ", " << colour.alpha() << ")";
}

namespace pelvane::testing {

struct Message {
    QString text;
    QString title;
};

inline const QString PressEnter = QStringLiteral("<Enter>");
// The title of the message that tells of a file that cannot be read or written.
inline const QString ErrorTitle = QStringLiteral("I/O Error");

class FakePrompter : public Prompter {
public:
    // The names the next file dialogs give, in order; "" is a cancel.
    void Answer(std::initializer_list<std::string> names);
    QString ChooseFile(QWidget* parent, const FileDialogRequest& request) override;
    void ShowMessage(QWidget* parent, const QString& text, const QString& title) override;
    int Ask(QWidget* parent, const QString& text, const QString& title, const QStringList& buttons,
            int defaultButton) override;
    TextureAnswer AskTexture(QWidget* parent, const TextureQuestion& question, const QString& title) override;
    std::optional<QString> AskText(QWidget* parent, const QString& title, const QString& label,
                                   const QString& text) override;

    std::vector<std::string> answers;
    // The texts the next text boxes are answered with; nothing is a cancel.
    std::vector<std::optional<QString>> textAnswers;
    struct TextQuestion {
        QString title, label, text;
    };
    std::vector<TextQuestion> textQuestions;
    // The buttons the next question boxes are answered with, in order;
    // PressEnter chooses the default button, as Enter does.
    std::vector<QString> buttonAnswers;
    // Runs while a question box or a file dialog is open, before it is
    // answered, as the event loop runs while a real one waits.
    std::function<void()> whileAsking;
    struct Question {
        QString text, title;
        QStringList buttons;
        int defaultButton;
    };
    std::vector<Question> questions;
    // The answers to the next Save as Texture questions, in order; nothing
    // chooses the default answer, as Enter does.
    std::vector<std::optional<TextureAnswer>> textureAnswers;
    struct TextureAsked {
        TextureQuestion question;
        QString title;
    };
    std::vector<TextureAsked> textureQuestions;
    std::vector<FileDialogRequest> requests;
    std::vector<Message> messages;
};

// A caption as it reads on the screen: "&File" is "File", its F underlined.
QString WithoutMnemonic(QString caption);
// The mnemonic of a caption, in upper case ("&File" gives "F"), or nothing.
QString Mnemonic(const QString& caption);
// A key pressed in `target`'s window, made the active window first as a
// desktop makes it (the offscreen platform activates no window of its
// own accord).
void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A double click as a real mouse gives it: press, release, double click,
// release (Qt Test's mouseDClick sends the double click event alone).
void RealDoubleClick(QWidget* widget, Qt::MouseButton button = Qt::LeftButton);

// The header template the tests use: 256 x 256 pixels, our own palette.
Bytes TestHeader();
// A 256 x 256 texture whose pixels count up from `first`.
Bytes TestTexture(unsigned char first = 0);
// A 24-bit bitmap of a 256 x 256 texture in the test template's colours,
// as a paint program saves a texture it was given: the numbers of the
// template's duplicate colours are gone.
Bytes TrueColourOf(const Bytes& texture);

// While it lives, the process may map only `headroom` more bytes, so that
// a large allocation fails as it would on a machine short of memory.
// Possible() is false where a sanitizer's runtime needs large mappings.
class MemoryCap {
public:
    explicit MemoryCap(std::size_t headroom);
    ~MemoryCap();
    MemoryCap(const MemoryCap&) = delete;
    MemoryCap& operator=(const MemoryCap&) = delete;
    static bool Possible();

private:
    bool set_ = false;
    unsigned long long old_[2] = {};
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Clicks the menu, then the item, with the mouse. False when the item
    // could not be chosen (it is disabled).
    bool Choose(const char* actionName);
    QAction* Action(const char* actionName) const;
    bool SavesEnabled() const;
    // The file on show: its bytes, which Save writes, and its whole path.
    const Bytes& CurrentImage() const { return form->CurrentDocument().Image(); }
    const std::string& CurrentPath() const { return form->CurrentDocument().Path(); }
    // Whether the test's own scratch folder holds nothing.
    bool ScratchFolderEmpty() const;
    // Writes a file in the work folder and gives its path.
    std::string Put(const std::string& name, const Bytes& bytes);

    // Starts the main window again, as a new run of the program would.
    void Restart();

    TempFolder folder;
    // The user's config folder, apart from the work folder.
    TempFolder config;
    TempFolder scratch;
    // The user's state folder, where replaced textures are kept.
    TempFolder stateHome;
    FakePrompter prompter;
    Preferences preferences{QString::fromStdString(config / "pelvane.conf"),
                            EditedBitmapsFileBeside(stateHome / "pelvane/history")};
    AppState state;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<Form1> form;
};

}  // namespace pelvane::testing

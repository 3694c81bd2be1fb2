/*
 * Supports the window tests. FakePrompter stands in for the program's dialogs: it records each
 * request and replies from queues that the test fills, and it reports any dialog that has no
 * queued answer as a failure. MemoryCap lowers the process's address-space limit for the length of
 * a test and then restores it. WindowTest builds a folder with a header, the state, the workspace
 * and a shown form; on teardown it checks that every queued answer was used. Further helpers click
 * menus, press keys and make test headers, textures and bitmaps.
 */
#include "GuiTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>
#include <sys/resource.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>

#include "BitmapWriter.h"
#include "tools/BitmapHeader.h"

namespace pelvane::testing {

void FakePrompter::Answer(std::initializer_list<std::string> names)
{
    // Answers are taken first in, first out.
    answers.insert(answers.end(), names);
}

QString FakePrompter::ChooseFile(QWidget*, const FileDialogRequest& request)
{
    requests.push_back(request);
    // whileAsking is cleared before it runs, so a dialog that it opens itself does not run it a
    // second time.
    if (whileAsking)
        std::exchange(whileAsking, nullptr)();
    if (answers.empty()) {
        ADD_FAILURE() << "a file dialog was shown that the test did not expect: "
                      << request.title.toStdString();
        return {};
    }
    const std::string name = answers.front();
    answers.erase(answers.begin());
    return QString::fromStdString(name);
}

void FakePrompter::ShowMessage(QWidget*, const QString& text, const QString& title)
{
    messages.push_back({text, title});
}

std::optional<QString> FakePrompter::AskText(QWidget*, const QString& title, const QString& label,
                                            const QString& text)
{
    textQuestions.push_back({title, label, text});
    if (textAnswers.empty()) {
        ADD_FAILURE() << "a text box was shown that the test did not expect: " << title.toStdString();
        return std::nullopt;
    }
    const std::optional<QString> answer = textAnswers.front();
    textAnswers.erase(textAnswers.begin());
    return answer;
}

void RealDoubleClick(QWidget* widget, Qt::MouseButton button)
{
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    // Sends the four events of a real double click in order, with the button held on the presses
    // and none held on the releases.
    const struct {
        QEvent::Type type;
        Qt::MouseButtons held;
    } steps[] = {
        {QEvent::MouseButtonPress, button},
        {QEvent::MouseButtonRelease, Qt::NoButton},
        {QEvent::MouseButtonDblClick, button},
        {QEvent::MouseButtonRelease, Qt::NoButton},
    };
    for (const auto& step : steps) {
        QMouseEvent event(step.type, at, global, button, step.held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    // Handles whatever the event handlers posted before returning.
    QApplication::processEvents();
}

int FakePrompter::Ask(QWidget*, const QString& text, const QString& title, const QStringList& buttons,
                      int defaultButton)
{
    questions.push_back({text, title, buttons, defaultButton});
    if (whileAsking)
        std::exchange(whileAsking, nullptr)();
    if (buttonAnswers.empty()) {
        ADD_FAILURE() << "a question was asked that the test did not expect: " << text.toStdString();
        return -1;
    }
    const QString answer = buttonAnswers.front();
    buttonAnswers.erase(buttonAnswers.begin());
    // PressEnter stands for accepting the default button, whichever it is.
    if (answer == PressEnter)
        return defaultButton;
    const auto index = buttons.indexOf(answer);
    // An answer that is not a button yields -1 along with the failure.
    EXPECT_GE(index, 0) << answer.toStdString() << " is not one of the buttons";
    return static_cast<int>(index);
}

TextureAnswer FakePrompter::AskTexture(QWidget*, const TextureQuestion& question, const QString& title)
{
    textureQuestions.push_back({question, title});
    if (whileAsking)
        std::exchange(whileAsking, nullptr)();
    if (textureAnswers.empty()) {
        ADD_FAILURE() << "a question was asked that the test did not expect: " << question.text;
        return TextureAnswer::Cancel;
    }
    const std::optional<TextureAnswer> answer = textureAnswers.front();
    textureAnswers.erase(textureAnswers.begin());
    // A queued nullopt takes the first answer the question offers.
    if (!answer)
        return question.answers.front();
    EXPECT_NE(std::find(question.answers.begin(), question.answers.end(), *answer), question.answers.end())
        << "the answer given is not one the question offers";
    return *answer;
}

bool MemoryCap::Possible()
{
    return !BuiltWithSanitizers();
}

MemoryCap::MemoryCap(std::size_t headroom)
{
    if (!Possible())
        return;
    // The size of everything mapped now, in pages, is the first field.
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    // The first field of statm is the total program size in pages.
    statm >> pages;
    rlimit old{};
    if (!statm || ::getrlimit(RLIMIT_AS, &old) != 0) {
        ADD_FAILURE() << "cannot read this process's memory use";
        return;
    }
    old_[0] = old.rlim_cur;
    old_[1] = old.rlim_max;
    rlimit cap = old;
    // Only the soft limit is lowered, to the present size plus `headroom` bytes; the hard limit
    // stays, so the destructor can raise the soft limit back.
    cap.rlim_cur = pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)) + headroom;
    set_ = ::setrlimit(RLIMIT_AS, &cap) == 0;
    EXPECT_TRUE(set_) << "cannot cap this process's memory";
}

MemoryCap::~MemoryCap()
{
    // Restores only a limit this object actually set.
    if (!set_)
        return;
    rlimit old{};
    old.rlim_cur = old_[0];
    old.rlim_max = old_[1];
    ::setrlimit(RLIMIT_AS, &old);
}

Bytes TestHeader()
{
    return tools::MakeHeader(256, 256, tools::RampPalette());
}

Bytes TestTexture(unsigned char first)
{
    return Counting(256 * 256, first);
}

Bytes TrueColourOf(const Bytes& texture)
{
    const tools::Palette palette = tools::RampPalette();
    ColourPicture colours(256, std::vector<Colour>(256));
    for (std::size_t y = 0; y < 256; ++y)
        for (std::size_t x = 0; x < 256; ++x) {
            // The texture is 256 × 256 bottom-up with no padding, since 256 is a multiple of 4, so
            // picture row y comes from texture row 255-y.
            const auto& entry = palette[texture[(255 - y) * 256 + x]];
            colours[y][x] = {entry.red, entry.green, entry.blue};
        }
    return TrueColourBitmap(colours);
}

QString WithoutMnemonic(QString caption)
{
    return caption.remove(u'&');
}

QString Mnemonic(const QString& caption)
{
    const qsizetype mark = caption.indexOf(u'&');
    // The letter after the first '&', upper-cased; empty when there is no '&' or it comes last.
    return mark >= 0 && mark + 1 < caption.size() ? caption.mid(mark + 1, 1).toUpper() : QString();
}

void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // keyClick goes to the active window, so the target's window is made active and checked first.
    QApplication::setActiveWindow(target->window());
    ASSERT_EQ(QApplication::activeWindow(), target->window());
    QTest::keyClick(target, key, modifiers);
}

void WindowTest::SetUp()
{
    WriteFile(folder / "header2", TestHeader());
    StartUp(state, folder.path());
    state.ScratchFolder = scratch.path();
    state.HistoryFolder = stateHome / "pelvane/history";
    workspace = std::make_unique<Workspace>(state, preferences, prompter);
    form = std::make_unique<Form1>(*workspace, prompter);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

void WindowTest::Restart()
{
    // The form goes before the workspace that it was built on.
    form.reset();
    workspace.reset();
    // A fresh state over the same folders, so files written before the restart are found again.
    state = AppState();
    StartUp(state, folder.path());
    state.ScratchFolder = scratch.path();
    state.HistoryFolder = stateHome / "pelvane/history";
    workspace = std::make_unique<Workspace>(state, preferences, prompter);
    form = std::make_unique<Form1>(*workspace, prompter);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

bool WindowTest::ScratchFolderEmpty() const
{
    return std::filesystem::is_empty(state.ScratchFolder);
}

void WindowTest::TearDown()
{
    form.reset();
    workspace.reset();
    // Checked after the form and workspace are destroyed, so dialogs shown while they were torn
    // down count as asked.
    EXPECT_TRUE(prompter.answers.empty()) << "the test answered dialogs that were never shown";
    EXPECT_TRUE(prompter.buttonAnswers.empty()) << "the test answered questions that were never asked";
    EXPECT_TRUE(prompter.textureAnswers.empty()) << "the test answered Save as Texture questions never asked";
    EXPECT_TRUE(prompter.textAnswers.empty()) << "the test answered text boxes that were never shown";
}

QAction* WindowTest::Action(const char* actionName) const
{
    auto* action = form->findChild<QAction*>(QString::fromLatin1(actionName));
    EXPECT_NE(action, nullptr) << actionName;
    return action;
}

bool WindowTest::Choose(const char* actionName)
{
    QAction* action = Action(actionName);
    QMenuBar* bar = form->menuBar();
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        if (!menu->actions().contains(action))
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        // The menu opens asynchronously after the click on the bar, so the test waits for it to
        // show.
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); })) {
            ADD_FAILURE() << "the menu did not open";
            return false;
        }
        // Read before the click, since triggering the action may change whether it is enabled.
        const bool enabled = action->isEnabled();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        if (menu->isVisible())
            menu->close();  // a click on a disabled item leaves the menu open
        QApplication::processEvents();
        return enabled;
    }
    ADD_FAILURE() << actionName << " is in no menu";
    return false;
}

bool WindowTest::SavesEnabled() const
{
    const bool texture = Action("mTexSave")->isEnabled();
    // Both save actions are expected to be enabled or disabled together.
    EXPECT_EQ(texture, Action("mBMPSave")->isEnabled());
    return texture;
}

std::string WindowTest::Put(const std::string& name, const Bytes& bytes)
{
    WriteFile(folder / name, bytes);
    // The path is converted to a string for the caller.
    return folder / name;
}

}  // namespace pelvane::testing

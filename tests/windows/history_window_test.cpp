// The texture history window, through its real widgets.
#include <filesystem>
#include <optional>
#include <string>

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "GuiTestSupport.h"
#include "core/Conversions.h"
#include "core/HeaderTemplate.h"
#include "core/History.h"
#include "app/Preferences.h"
#include "app/Workspace.h"
#include "history/HistoryWindow.h"

namespace pelvane::testing {
namespace {

class HistoryWindowTest : public ::testing::Test {
protected:
    // The window over a workspace that keeps the versions in
    // `historyFolder`; `open` has it open the texture first, as the main
    // window does before its history is shown.
    std::unique_ptr<HistoryWindow> Open(const std::string& historyFolder, bool open = false)
    {
        state.HeaderTemplate = header;
        state.ScratchFolder = scratch.path();
        state.HistoryFolder = historyFolder;
        workspace = std::make_unique<Workspace>(state, preferences, prompter);
        if (open)
            workspace->OpenTexture(texture);
        auto window = std::make_unique<HistoryWindow>(*workspace, texture, prompter, nullptr);
        // Qt deletes a widget with WA_DeleteOnClose when it is closed, and the unique_ptr deletes
        // it again; with the flag off, a test may close the window and still read it or replace
        // it.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a
        // function that returns void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
    // The asserts stop this helper, not the test, so a missing or disabled button fails the test
    // instead of clicking nothing without a word.
    void Click(HistoryWindow& window, const char* name)
    {
        auto* button = window.findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // These are the bitmap bytes the workspace holds for its current texture, so a restore or
    // revert shows up here as well as on disk. It is only usable after Open has made the
    // workspace.
    Bytes Shown() const { return workspace->Current().Image(); }

    TempFolder folder, scratch, config;
    FakePrompter prompter;
    const HeaderTemplate header{TestHeader(), "header2"};
    // The history keeps versions under this path. Each test writes it before calling Open.
    const std::string texture = folder / "demo.0af";
    AppState state;
    Preferences preferences{QString::fromStdString(config / "pelvane.conf"), config / "edited-bitmaps"};
    // This stays null until Open, which builds a new Workspace from `state` each time it is
    // called.
    std::unique_ptr<Workspace> workspace;
};

TEST_F(HistoryWindowTest, RestoreAndRevertPutBytesBackAndKeepWhatTheyReplace)
{
    const TextureHistory history(folder / "history");
    WriteFile(texture, TestTexture(0));
    auto window = Open(folder / "history", true);
    // The two replaces come after the window is built. They keep TestTexture(0) and then
    // TestTexture(1) as versions.
    history.Replace(texture, TestTexture(1));
    history.Replace(texture, TestTexture(2));
    window->close();
    // A fresh window is needed because the first one was filled before either version existed.
    window = std::make_unique<HistoryWindow>(*workspace, texture, prompter, nullptr);
    ASSERT_EQ(window->Versions()->count(), 2);
    // Row 0 is the newest version. The restore below puts TestTexture(2) into
    // history.Versions(texture)[0].
    EXPECT_TRUE(window->Versions()->item(0)->text().endsWith("65,536 bytes"));
    EXPECT_FALSE(window->Versions()->item(0)->icon().isNull());

    // The older of the two: the texture as it was first, shown anew.
    window->Versions()->setCurrentRow(1);
    Click(*window, "cmdRestore");
    EXPECT_EQ(ReadFile(texture), TestTexture(0));
    EXPECT_EQ(Shown(), TextureToBitmap(TestHeader(), TestTexture(0)));
    ASSERT_EQ(window->Versions()->count(), 3);  // what it replaced is kept, and listed
    EXPECT_EQ(ReadFile(history.Versions(texture)[0].file), TestTexture(2));

    // Restoring the restore's own copy undoes it.
    window->Versions()->setCurrentRow(0);
    Click(*window, "cmdRestore");
    EXPECT_EQ(ReadFile(texture), TestTexture(2));
    EXPECT_EQ(Shown(), TextureToBitmap(TestHeader(), TestTexture(2)));

    // Revert goes back to TestTexture(0), the bytes present when Open opened the texture. It does
    // so even after two restores have changed the file since.
    Click(*window, "cmdRevert");
    EXPECT_EQ(ReadFile(texture), TestTexture(0));
    EXPECT_EQ(Shown(), TextureToBitmap(TestHeader(), TestTexture(0)));
    // Each replaced texture could be kept as a copy, so nothing was said or asked.
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(prompter.questions.empty());
}

TEST_F(HistoryWindowTest, EnterClosesAndRevertNeedsAnOpenedTexture)
{
    const TextureHistory history(folder / "history");
    WriteFile(texture, TestTexture(0));
    history.Replace(texture, TestTexture(1));
    auto window = Open(folder / "history");
    // The texture was never opened in the workspace, so there is nothing to revert to.
    EXPECT_FALSE(window->findChild<QPushButton*>("cmdRevert")->isEnabled());
    // Return on the list closes the window without restoring. The file keeps TestTexture(1).
    QTest::keyClick(window->Versions(), Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ReadFile(texture), TestTexture(1));
}

// A damaged version is marked as such, and its restore refused with why.
TEST_F(HistoryWindowTest, ADamagedVersionIsMarkedAndNotRestored)
{
    const TextureHistory history(folder / "history");
    WriteFile(texture, TestTexture(0));
    history.Replace(texture, TestTexture(1));
    // Cutting the kept version to 1,000 of its 65,536 bytes is what the list and the message below
    // report.
    std::filesystem::resize_file(history.Versions(texture).at(0).file, 1000);
    auto window = Open(folder / "history", true);
    ASSERT_EQ(window->Versions()->count(), 1);
    EXPECT_TRUE(window->Versions()->item(0)->text().endsWith("bytes    damaged (cut short: 1,000 of 65,536 bytes)"))
        << window->Versions()->item(0)->text().toStdString();
    window->Versions()->setCurrentRow(0);
    Click(*window, "cmdRestore");
    // After the refusal both the file and the shown image stay as they were.
    EXPECT_EQ(ReadFile(texture), TestTexture(1));
    EXPECT_EQ(Shown(), TextureToBitmap(TestHeader(), TestTexture(1)));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].text.contains("is damaged (cut short: 1,000 of 65,536 bytes); nothing was restored"))
        << prompter.messages[0].text.toStdString();
}

// No copy can be kept: the question's default, No, keeps the texture.
TEST_F(HistoryWindowTest, WithoutACopyTheUserIsAskedAndNoIsTheDefault)
{
    WriteFile(texture, TestTexture(0));
    // Here "demo.0af" is a file, so no history folder can be made beneath it and every save is
    // without a copy.
    auto stuck = Open(folder / "demo.0af/history", true);  // under a file: cannot be made
    // The disk is changed after opening, so that revert has something to undo.
    WriteFile(texture, TestTexture(1));
    // The first question gets Enter, which takes the default button (index 1, "No"). The second
    // gets "Yes".
    prompter.buttonAnswers = {PressEnter, "Yes"};
    Click(*stuck, "cmdRevert");
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(prompter.questions[0].title, "Save without keeping a copy?");
    EXPECT_EQ(prompter.questions[0].buttons, (QStringList{"Yes", "No"}));
    EXPECT_EQ(prompter.questions[0].defaultButton, 1);
    EXPECT_EQ(ReadFile(texture), TestTexture(1));
    Click(*stuck, "cmdRevert");
    EXPECT_EQ(ReadFile(texture), TestTexture(0));
}

}  // namespace
}  // namespace pelvane::testing

namespace pelvane::testing {
namespace {

// Through the main window: Save as Texture keeps what it replaces, and
// Tools, Texture History… brings it back.
class HistoryThroughTheWindow : public WindowTest {};

TEST_F(HistoryThroughTheWindow, SaveAsTextureKeepsTheOldTextureAndRevertBringsItBack)
{
    const std::string texture = Put("demo.0af", TestTexture(0));
    // The chosen paths, in order: the texture to open, the painted bitmap, the texture to save
    // over, and the texture to open again.
    prompter.Answer({texture, Put("painted.bmp", TextureToBitmap(TestHeader(), TestTexture(5))), texture, texture});
    ASSERT_TRUE(Choose("mTexOpen"));
    ASSERT_TRUE(Choose("mBMPopen"));
    EXPECT_FALSE(Action("mHistory")->isEnabled());  // a picture has no history of its own
    ASSERT_TRUE(Choose("mTexSave"));
    EXPECT_EQ(ReadFile(texture), TestTexture(5));
    // This is the same folder the workspace keeps versions in, read here directly.
    const TextureHistory history(state.HistoryFolder);
    ASSERT_EQ(history.Versions(texture).size(), 1u);
    EXPECT_EQ(ReadFile(history.Versions(texture)[0].file), TestTexture(0));

    ASSERT_TRUE(Choose("mTexOpen"));
    ASSERT_TRUE(Choose("mHistory"));
    auto* window = form->findChild<HistoryWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Versions()->count(), 1);
    QTest::mouseClick(window->findChild<QPushButton*>("cmdRevert"), Qt::LeftButton);
    EXPECT_EQ(ReadFile(texture), TestTexture(0));
    EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), TestTexture(0)));  // shown anew
    // The revert kept the TestTexture(5) it replaced, next to the TestTexture(0) kept by the save.
    EXPECT_EQ(history.Versions(texture).size(), 2u);
    EXPECT_TRUE(prompter.messages.empty());
    window->close();
}

}  // namespace
}  // namespace pelvane::testing

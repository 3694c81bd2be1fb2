// The workspace without any window: each step changes the file on show and
// says why; a change on disk by another program is followed. And the main
// window following the workspace: what its views show, and the names its
// save dialogs propose from the file on show.
#include <string>
#include <vector>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "GuiTestSupport.h"
#include "LoopTest.h"
#include "app/PaintEdits.h"
#include "app/Preferences.h"
#include "app/Workspace.h"
#include "core/Conversions.h"
#include "core/HeaderTemplate.h"
#include "core/History.h"
#include "textureview/TextureView.h"
#include "widgets/PictureBox.h"
#include "widgets/PixelCanvas.h"

namespace pelvane::testing {
namespace {

using Reason = Workspace::Reason;

class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(folder / "header2", TestHeader());
        StartUp(state, folder.path());
        state.ScratchFolder = scratch.path();
        state.HistoryFolder = folder / "history";
        workspace = std::make_unique<Workspace>(state, preferences, prompter);
        QObject::connect(workspace.get(), &Workspace::documentChanged, workspace.get(),
                         [this](const Document&, Reason reason) { reasons.push_back(reason); });
        QObject::connect(workspace.get(), &Workspace::status, workspace.get(),
                         [this](const QString& text) { status = text; });
    }
    void TearDown() override
    {
        workspace.reset();
        EXPECT_TRUE(prompter.buttonAnswers.empty()) << "the test answered questions that were never asked";
        EXPECT_TRUE(prompter.textureAnswers.empty()) << "the test answered Save as Texture questions never asked";
    }
    Bytes Shown() const { return workspace->Current().Image(); }
    static Bytes AsBitmap(const Bytes& texture) { return TextureToBitmap(TestHeader(), texture); }

    TempFolder folder, scratch, config;
    FakePrompter prompter;
    AppState state;
    Preferences preferences{QString::fromStdString(config / "pelvane.conf"), config / "edited-bitmaps"};
    std::unique_ptr<Workspace> workspace;
    std::vector<Reason> reasons;
    QString status;
};

// Each step, in the order a user might take them, with the reason it gives
// and what the status strip says; only a real Open enters Open Recent.
TEST_F(WorkspaceTest, EachStepSaysWhyTheFileOnShowChanged)
{
    const std::string texture = folder / "demo.0af", other = folder / "demo.1af";
    WriteFile(texture, TestTexture(0));
    WriteFile(other, TestTexture(7));

    workspace->OpenTexture(texture);
    EXPECT_EQ(reasons, std::vector<Reason>{Reason::Opened});
    EXPECT_EQ(status, QString::fromStdString(texture));
    EXPECT_EQ(preferences.RecentFiles(), QStringList{QString::fromStdString(texture)});

    workspace->Pick(other);
    EXPECT_EQ(reasons.back(), Reason::Picked);
    EXPECT_EQ(Shown(), AsBitmap(TestTexture(7)));
    EXPECT_EQ(preferences.RecentFiles().size(), 1);  // the gallery lists it already

    // The picture of demo.1af saved over demo.0af: shown as written.
    workspace->SaveAsTexture(workspace->Current(), texture);
    EXPECT_EQ(reasons.back(), Reason::Saved);
    EXPECT_EQ(workspace->Current().Path(), texture);
    EXPECT_EQ(ReadFile(texture), TestTexture(7));
    EXPECT_TRUE(status.startsWith(QString::fromStdString(texture + " saved as texture at ")));

    // Revert to Opened: the bytes demo.0af had when first opened.
    ASSERT_TRUE(workspace->RevertToOpened(texture));
    EXPECT_EQ(reasons.back(), Reason::Restored);
    EXPECT_EQ(Shown(), AsBitmap(TestTexture(0)));
    EXPECT_TRUE(status.startsWith(QString::fromStdString(texture + " restored at ")));
    // A version kept, put back: the save's bytes again.
    const std::vector<TextureVersion> versions = workspace->History().Versions(texture);
    ASSERT_EQ(versions.size(), 2u);
    ASSERT_TRUE(workspace->Restore(texture, versions[0]));
    EXPECT_EQ(ReadFile(texture), TestTexture(7));
    EXPECT_EQ(Shown(), AsBitmap(TestTexture(7)));

    // Another template: what is on show is shown anew with it.
    Bytes darker = TestHeader();
    darker[54] = 0x12;  // palette entry 0's blue
    WriteFile(folder / "mine", darker);
    QSignalSpy templates(workspace.get(), &Workspace::templateChanged);
    workspace->UseTemplate(HeaderTemplate(darker, folder / "mine"));
    EXPECT_EQ(templates.count(), 1);
    EXPECT_EQ(reasons.back(), Reason::TemplateChanged);
    EXPECT_EQ(Shown(), TextureToBitmap(darker, TestTexture(7)));
    EXPECT_EQ(workspace->Current().Template().Header(), darker);

    EXPECT_EQ(preferences.RecentFiles().size(), 1);
    EXPECT_TRUE(prompter.messages.empty());
}

// Another program changes the file on show: it is shown as it now is, and
// the status strip says so; a change this program made itself is no news.
TEST_F(WorkspaceTest, AChangeOnDiskIsFollowed)
{
    const std::string texture = folder / "demo.0af", bitmap = folder / "painted.bmp";
    WriteFile(texture, TestTexture(0));
    workspace->OpenTexture(texture);
    WriteFile(texture, TestTexture(3));  // as pelvane-convert restore would
    QTRY_COMPARE_WITH_TIMEOUT(Shown(), AsBitmap(TestTexture(3)), 2000);
    EXPECT_EQ(reasons.back(), Reason::ChangedOnDisk);
    EXPECT_TRUE(status.startsWith("demo.0af changed on disk at ")) << status.toStdString();

    WriteFile(bitmap, AsBitmap(TestTexture(1)));
    workspace->OpenBitmap(bitmap);
    WriteFile(bitmap, AsBitmap(TestTexture(2)));
    QTRY_COMPARE_WITH_TIMEOUT(Shown(), AsBitmap(TestTexture(2)), 2000);
    EXPECT_EQ(workspace->Current().GetKind(), Document::Kind::Bitmap);

    // The workspace's own save: followed once, as Saved.
    const std::size_t before = reasons.size();
    workspace->SaveAsTexture(workspace->Current(), texture);
    QTest::qWait(600);
    EXPECT_EQ(reasons.size(), before + 1);
    EXPECT_EQ(reasons.back(), Reason::Saved);
}

// A file on show that changes into something that cannot be shown: the view
// keeps what it showed, and a save of that over the file asks first, Enter
// keeping the file as the other program left it.
TEST_F(WorkspaceTest, ASaveOverAFileNewerThanTheViewAsksFirst)
{
    const std::string bitmap = folder / "painted.bmp";
    WriteFile(bitmap, AsBitmap(TestTexture(1)));
    workspace->OpenBitmap(bitmap);
    const Bytes whole = AsBitmap(TestTexture(2)), cut(whole.begin(), whole.begin() + 40);
    WriteFile(bitmap, cut);
    QTRY_VERIFY_WITH_TIMEOUT(status.contains("changed on disk"), 2000);
    EXPECT_EQ(Shown(), AsBitmap(TestTexture(1)));

    prompter.buttonAnswers = {PressEnter, "Write Over It"};
    workspace->SaveAsBmp(workspace->Current(), bitmap);
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(prompter.questions[0].buttons, (QStringList{"Write Over It", "Cancel"}));
    EXPECT_EQ(ReadFile(bitmap), cut);
    workspace->SaveAsBmp(workspace->Current(), bitmap);
    EXPECT_EQ(ReadFile(bitmap), AsBitmap(TestTexture(1)));
}

// A save of the paint program comes back as TakenBack, shown from the
// texture written.
TEST_F(WorkspaceTest, APaintSaveIsTakenBack)
{
    const std::string texture = folder / "demo.0af";
    WriteFile(texture, TestTexture(0));
    preferences.SetPaintProgram(QStringLiteral("true"));  // a paint program that does nothing
    workspace->OpenTexture(texture);
    workspace->EditCurrent();
    ASSERT_EQ(workspace->Edits().Edits().size(), 1u);
    WriteFile(workspace->Edits().Edits()[0].bitmap, AsBitmap(TestTexture(9)));
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(texture), TestTexture(9), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(reasons.back(), Reason::TakenBack, 2000);
    EXPECT_EQ(Shown(), AsBitmap(TestTexture(9)));
    EXPECT_TRUE(status.startsWith("demo.0af updated from demo.0af.bmp at ")) << status.toStdString();
    workspace->Edits().StopAll();
}

// A restore while the paint program edits the texture: the edit goes on
// from what was put back. A bitmap holding only what was last taken back
// is made anew, keeping its picture in the history; the next paint save
// replaces the restored version and says so. A repaint not yet put back is
// asked about, and Enter keeps it. A texture changed by another program
// during the edit is followed alike.
TEST_F(WorkspaceTest, ARestoreDuringAnEditIsNotUndoneUnsaid)
{
    const std::string texture = folder / "demo.0af", bitmap = texture + ".bmp";
    WriteFile(texture, TestTexture(0));
    preferences.SetPaintProgram(QStringLiteral("true"));
    workspace->OpenTexture(texture);
    workspace->EditCurrent();
    WriteFile(bitmap, AsBitmap(TestTexture(9)));
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(texture), TestTexture(9), 3000);

    ASSERT_TRUE(workspace->RevertToOpened(texture));
    EXPECT_EQ(ReadFile(texture), TestTexture(0));
    EXPECT_EQ(ReadFile(bitmap), AsBitmap(TestTexture(0)));
    EXPECT_TRUE(status.contains("it is being edited")) << status.toStdString();
    const std::vector<TextureVersion> kept = workspace->History().Versions(bitmap);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFile(kept[0].file), AsBitmap(TestTexture(9)));
    QTest::qWait(700);  // the bitmap made anew is no save of the paint program's
    EXPECT_EQ(ReadFile(texture), TestTexture(0));

    WriteFile(bitmap, AsBitmap(TestTexture(5)));
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(texture), TestTexture(5), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(status.contains("replacing the version restored"), 2000);

    // pelvane-convert restore, or any other program, changes the texture:
    // the edit goes on from it as after a restore in the window.
    WriteFile(texture, TestTexture(3));
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(bitmap), AsBitmap(TestTexture(3)), 3000);
    QTest::qWait(700);
    EXPECT_EQ(ReadFile(texture), TestTexture(3));

    // A repaint in other colours, cancelled at the question: not put back.
    Bytes repaint = TrueColourOf(TestTexture(7));
    repaint[54] ^= 1;  // one pixel's blue, in a colour the palette lacks
    prompter.textureAnswers = {TextureAnswer::Cancel};
    WriteFile(bitmap, repaint);
    QTRY_VERIFY_WITH_TIMEOUT(status.contains("was not updated"), 3000);
    prompter.buttonAnswers = {PressEnter};
    ASSERT_TRUE(workspace->RevertToOpened(texture));
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(prompter.questions[0].buttons, (QStringList{"Make It Anew", "Keep the Repaint"}));
    EXPECT_EQ(ReadFile(bitmap), repaint);
    EXPECT_EQ(ReadFile(workspace->History().Versions(bitmap)[0].file), repaint);
    workspace->Edits().StopAll();
}

// The main window follows the workspace: a texture changed on disk is shown
// as it now is, and Save as BMP writes the new bytes; the save dialogs
// propose names made from the file on show; the views show the texture
// Save as Texture wrote. (With the loop's fixture, for its Open and its
// pictures.)
class WindowFollowsTheWorkspace : public LoopTest {};

TEST_F(WindowFollowsTheWorkspace, ATextureChangedOnDiskIsShownAndSaved)
{
    const std::string texture = Put("demo.0af", TestTexture(0));
    prompter.Answer({texture});
    ASSERT_TRUE(Choose("mTexOpen"));
    WriteFile(texture, TestTexture(4));
    QTRY_VERIFY_WITH_TIMEOUT(form->StatusText().startsWith("demo.0af changed on disk at "), 2000);
    EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), TestTexture(4)));
    EXPECT_EQ(form->View()->Picture().pixelIndex(0, 255), 4);  // the texture's first pixel, bottom-up

    const std::string bitmap = folder / "demo.bmp";
    prompter.Answer({bitmap});
    ASSERT_TRUE(Choose("mBMPSave"));
    EXPECT_EQ(ReadFile(bitmap), TextureToBitmap(TestHeader(), TestTexture(4)));
}

// What the save dialogs propose for each kind of file opened: never the
// opened picture's own name for a texture.
TEST_F(WindowFollowsTheWorkspace, SaveDialogsProposeNamesFromTheFileOpened)
{
    struct Case {
        const char* open;  // the menu item
        const char* name;
        Bytes bytes;
        const char* bitmap;   // Save as BMP's proposal
        const char* texture;  // Save as Texture's
    };
    const Bytes bitmap = TextureToBitmap(TestHeader(), TestTexture());
    const Case cases[] = {
        {"mTexOpen", "demo.0af", TestTexture(), "demo.0af.bmp", "demo.0af"},
        {"mTexOpen", "demo.r8", TestTexture(), "demo.r8.bmp", "demo.r8"},
        {"mBMPopen", "demo.0af.bmp", bitmap, "demo.0af.bmp.bmp", "demo.0af"},
        {"mBMPopen", "Painted.BMP", bitmap, "Painted.BMP.bmp", "Painted.r8"},
        {"mTexOpen", "refused.0af", bitmap, "refused.0af.bmp", "refused.r8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.open, Put(c.name, c.bytes));
        prompter.messages.clear();
        prompter.Answer({"", ""});
        Choose("mBMPSave");
        Choose("mTexSave");
        ASSERT_GE(prompter.requests.size(), 2u);
        EXPECT_EQ(prompter.requests.rbegin()[1].fileName, c.bitmap);
        EXPECT_EQ(prompter.requests.rbegin()[0].fileName, c.texture);
    }
}

// After Save as Texture the views show the texture as written, in the
// template's colours; after Cancel they show what they showed.
TEST_F(WindowFollowsTheWorkspace, TheViewsShowTheTextureSaveAsTextureWrote)
{
    const std::string painted = Put("painted.bmp", TrueColour(5));
    const std::string texture = folder / "painted.r8";
    Open("mBMPopen", painted);
    ASSERT_TRUE(Choose("mTexView"));
    const QImage before = form->View()->Picture();

    prompter.textureAnswers = {TextureAnswer::Cancel};
    prompter.Answer({texture});
    ASSERT_TRUE(Choose("mTexSave"));
    EXPECT_FALSE(Exists(texture));
    EXPECT_EQ(CurrentImage(), TrueColour(5));
    EXPECT_EQ(form->View()->Picture(), before);
    EXPECT_EQ(form->TextureWindow()->Canvas()->Picture(), before);
    EXPECT_EQ(form->StatusText().toStdString(), painted);

    prompter.textureAnswers = {TextureAnswer::MatchColours};
    prompter.Answer({texture});
    ASSERT_TRUE(Choose("mTexSave"));
    ASSERT_EQ(ReadFile(texture), Bytes(65536, 5));
    EXPECT_EQ(CurrentPath(), texture);
    EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), Bytes(65536, 5)));
    EXPECT_EQ(form->View()->Picture().pixelIndex(10, 10), 5);
    EXPECT_EQ(form->TextureWindow()->Canvas()->Picture().pixel(10, 10), form->View()->Picture().pixel(10, 10));
    EXPECT_NE(form->View()->Picture(), before);
    EXPECT_TRUE(form->StatusText().startsWith(QString::fromStdString(texture + " saved as texture at ")))
        << form->StatusText().toStdString();
    ASSERT_EQ(prompter.messages.size(), 1u);  // the matched pixels counted
}

}  // namespace
}  // namespace pelvane::testing

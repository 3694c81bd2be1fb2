// The workspace without any window: each step changes the file on show and
// says why; a change on disk by another program is followed; the main
// window follows the workspace.
#include <string>
#include <vector>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "GuiTestSupport.h"
#include "app/PaintEdits.h"
#include "app/Preferences.h"
#include "app/Workspace.h"
#include "core/Conversions.h"
#include "core/HeaderTemplate.h"
#include "core/History.h"
#include "widgets/PictureBox.h"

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
// asked about, and Enter keeps it.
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
// as it now is, and Save as BMP writes the new bytes.
class WindowFollowsTheWorkspace : public WindowTest {};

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

}  // namespace
}  // namespace pelvane::testing

// The header template in the main window: Tools, Header Template… (choose,
// make from a bitmap's palette, install, this folder's or mine), the
// choice kept between runs, a start without any template, and textures of
// every square size through the window.
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "GuiTestSupport.h"
#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "core/OwnFiles.h"
#include "core/TemplateMaker.h"
#include "mainwindow/Form1.h"
#include "app/TemplateChoice.h"
#include "core/History.h"
#include "mainwindow/TemplateDialog.h"
#include "picture/Settings.h"
#include "textureview/PaletteSwatches.h"
#include "textureview/TextureView.h"
#include "tools/HeaderCommand.h"
#include "widgets/PictureBox.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

const QString DialogTitle = QStringLiteral("Header Template");

// A palette of our own that is not the ramps: entry i is (i, 255 - i, 40).
TemplatePalette OtherPalette()
{
    TemplatePalette palette{};
    for (int i = 0; i < 256; ++i)
        palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 40};
    return palette;
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Each test is a run of the program as main starts it: the settings file in
// the user's config folder (XDG_CONFIG_HOME, the test's own), the
// template chosen earlier or the usual lookup's, and the question when
// there is none.
class TemplateTest : public WindowTest {
protected:
    void SetUp() override
    {
        hadConfig_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path()));
        WriteFile(folder / "header2", TestHeader());
        StartRun();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        run_.reset();
        if (hadConfig_)
            qputenv("XDG_CONFIG_HOME", oldConfig_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    DataFolders Folders() const { return {dataHome.path(), {system.path()}}; }
    std::string Mine() const { return dataHome / "pelvane/header2"; }

    // A new run: what main does, with the test answering its questions.
    void StartRun()
    {
        form.reset();
        workspace.reset();
        state = AppState();
        run_ = std::make_unique<Preferences>(PreferencesFile(), EditedBitmapsFileBeside(stateHome / "pelvane/history"));
        try {
            StartWithTemplate(state, prompter, run_->File(), folder.path(), Folders());
        } catch (const FailureCode& failure) {
            AnswerMissingTemplate(state, prompter, run_->File(), failure);
        }
        state.ScratchFolder = scratch.path();
        state.HistoryFolder = stateHome / "pelvane/history";
        workspace = std::make_unique<Workspace>(state, *run_, prompter);
        form = std::make_unique<Form1>(*workspace, prompter);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    std::string Chosen() const { return ChosenTemplate(run_->File()); }

    TemplateDialog* Dialog()
    {
        if (!form->TemplateWindow()) {
            EXPECT_TRUE(Choose("mHeaderTemplate"));
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form->TemplateWindow()));
        }
        return form->TemplateWindow();
    }
    QString Shows(const char* label) { return Dialog()->findChild<QLabel*>(QString::fromLatin1(label))->text(); }
    QPushButton* Button(const char* name) { return Dialog()->findChild<QPushButton*>(QString::fromLatin1(name)); }
    void Click(const char* name)
    {
        QPushButton* button = Button(name);
        ASSERT_TRUE(button->isVisible()) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void OpenTexture(const std::string& path)
    {
        prompter.Answer({path});
        ASSERT_TRUE(Choose("mTexOpen"));
    }
    void ExpectOneMessage(const QString& text, const QString& title)
    {
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].text, text);
        EXPECT_EQ(prompter.messages[0].title, title);
        prompter.messages.clear();
    }

    TempFolder dataHome;
    TempFolder system;

private:
    std::unique_ptr<Preferences> run_;
    bool hadConfig_ = false;
    QByteArray oldConfig_;
};

TEST_F(TemplateTest, TheDialogShowsTheTemplateInUse)
{
    Dialog();
    EXPECT_EQ(Shows("lblPlace"), Q(folder / "header2") + " (found by the usual lookup)");
    EXPECT_EQ(Shows("lblSize"), "256 \u00D7 256 pixels; a texture of 65,536 bytes");
    EXPECT_FALSE(Dialog()->findChild<QLabel*>("lblProblem")->isVisible());
    // Only one of this folder's and mine exists: nothing to choose between.
    EXPECT_FALSE(Button("cmdUseFolder")->isVisible());
    EXPECT_FALSE(Button("cmdUseMine")->isVisible());
    EXPECT_TRUE(Button("cmdInstall")->isEnabled());

    // Pointing at a swatch reads its number and colour.
    PaletteSwatches* swatches = Dialog()->Swatches();
    EXPECT_EQ(Shows("lblEntry"), "Point at a colour to read its number.");
    const Colour colour = RampPalette()[37];
    const QString entry =
        QStringLiteral("Palette number 37: RGB %1, %2, %3").arg(colour.red).arg(colour.green).arg(colour.blue);
    // Sent to the swatches themselves: the dialog may lie over the main
    // window, which the offscreen platform's pointer would reach instead.
    const QPoint at = swatches->SwatchRect(37).center();
    QMouseEvent move(QEvent::MouseMove, at, swatches->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(swatches, &move);
    EXPECT_EQ(Shows("lblEntry"), entry);
    EXPECT_EQ(swatches->toolTip(), entry);
    EXPECT_EQ(swatches->Highlighted(), 37);
    EXPECT_EQ(swatches->EntryAt(swatches->SwatchRect(37).center()), 37);

    // Escape closes it, as every dialog.
    Press(Dialog(), Qt::Key_Escape);
    // Checked here, not with QTRY_VERIFY, whose failure would end the test
    // without telling GoogleTest.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->TemplateWindow(); }));

    // A template that will not do says why, shows no palette, and is not
    // installed for every folder.
    Bytes deep = TestHeader();
    deep[28] = 24;
    WriteFile(folder / "header2", deep);
    StartRun();
    const QString why = Q("\"" + folder / "header2"
                          + "\" cannot be the header template: it is the header of a bitmap of 24 bits per pixel; "
                            "a texture needs 8");
    EXPECT_EQ(form->StatusText(), why);
    EXPECT_TRUE(Dialog()->findChild<QLabel*>("lblProblem")->isVisible());
    EXPECT_EQ(Shows("lblProblem"), why);
    EXPECT_FALSE(Dialog()->Swatches()->isVisible());
    EXPECT_FALSE(Button("cmdInstall")->isEnabled());
    EXPECT_TRUE(prompter.messages.empty());
}

// Choose… takes a template file checked as at start; a file that cannot be
// one is refused, saying why, and changes nothing. The one chosen is in
// use at once: the texture on show is read again with it, and the status
// strip names it.
TEST_F(TemplateTest, ChooseRefusesABadFileAndUsesAGoodOne)
{
    const Bytes texture = TestTexture(5);
    OpenTexture(Put("plane.0af", texture));
    const std::string shortFile = Put("short", Bytes(100, 1));
    const Bytes deep = [] {
        Bytes header = MakeHeader(256, 256, RampPalette());
        header[28] = 24;  // 24 bits a pixel
        return header;
    }();
    const std::string deepFile = Put("deep", deep);
    struct Refusal {
        std::string file;
        std::string why;
    };
    const Refusal refusals[] = {
        {shortFile, "it holds 100 bytes; a header template needs 1078"},
        {deepFile, "it is the header of a bitmap of 24 bits per pixel; a texture needs 8"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.file);
        prompter.Answer({refusal.file});
        Click("cmdChoose");
        ExpectOneMessage(Q("\"" + refusal.file + "\" cannot be the header template: " + refusal.why), DialogTitle);
        EXPECT_EQ(state.HeaderTemplate.Place(), folder / "header2");
        EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), texture));
    }
    EXPECT_EQ(Chosen(), "");
    // A cancelled dialog changes nothing either.
    prompter.Answer({""});
    Click("cmdChoose");
    EXPECT_EQ(state.HeaderTemplate.Place(), folder / "header2");

    ASSERT_TRUE(Choose("mTexView"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->TextureWindow()));
    const auto swatch = [this](int entry) {
        PaletteSwatches* swatches = form->TextureWindow()->Swatches();
        // Off the centre, where a used entry carries its mark.
        return swatches->grab().toImage().pixel(swatches->SwatchRect(entry).topLeft() + QPoint(3, 3));
    };
    EXPECT_EQ(swatch(5), qRgb(RampPalette()[5].red, RampPalette()[5].green, RampPalette()[5].blue));

    std::filesystem::create_directory(folder / "other");
    const Bytes other = MakeHeader(256, 256, OtherPalette());
    WriteFile(folder / "other/header2", other);
    prompter.Answer({folder / "other/header2"});
    Click("cmdChoose");
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(prompter.requests.back().title, "Choose a Header Template");
    EXPECT_EQ(prompter.requests.back().folder, Q(folder.path()));
    EXPECT_EQ(state.HeaderTemplate.Header(), other);
    EXPECT_EQ(CurrentImage(), TextureToBitmap(other, texture));
    EXPECT_EQ(form->View()->Picture().color(5), QColor(5, 250, 40).rgb());
    // The texture view shows the new palette.
    EXPECT_EQ(swatch(5), qRgb(5, 250, 40));
    EXPECT_EQ(form->StatusText(),
              Q("Header template: " + folder / "other/header2" + " (chosen, not the usual lookup's)"));
    EXPECT_EQ(Shows("lblPlace"), Q(folder / "other/header2") + " (chosen)");
    EXPECT_EQ(Chosen(), folder / "other/header2");

    // Save as Texture gives the texture back byte for byte, with either
    // template.
    prompter.Answer({folder / "back.0af"});
    ASSERT_TRUE(Choose("mTexSave"));
    EXPECT_EQ(ReadFile(folder / "back.0af"), texture);
    EXPECT_TRUE(prompter.messages.empty());
}

// Make from a Bitmap's Palette… makes what pelvane-header --palette-from
// makes, at the size of the template in use, writes it where the user says
// and puts it in use; a bitmap without a 256-colour palette is refused.
TEST_F(TemplateTest, MakeFromABitmapsPaletteAsPelvaneHeaderDoes)
{
    Bytes painted = MakeHeader(4, 1, OtherPalette());
    painted.insert(painted.end(), {1, 2, 3, 4});
    const std::string bitmap = Put("painted.bmp", painted);
    Bytes deep = painted;
    deep[28] = 24;
    const std::string deepBitmap = Put("deep.bmp", deep);

    std::string why;
    try {
        PaletteFromBitmap(deep);
    } catch (const FailureCode& failure) {
        why = failure.Description;
    }
    prompter.Answer({deepBitmap});
    Click("cmdMake");
    ExpectOneMessage(Q(deepBitmap + " is not an 8-bit palette BMP: " + why), DialogTitle);
    EXPECT_EQ(state.HeaderTemplate.Place(), folder / "header2");

    prompter.Answer({bitmap, folder / "made"});
    Click("cmdMake");
    EXPECT_TRUE(prompter.messages.empty());
    ASSERT_EQ(prompter.requests.size(), 3u);
    EXPECT_EQ(prompter.requests[1].title, "Choose a Bitmap for Its Palette");
    EXPECT_EQ(prompter.requests[2].kind, FileDialogRequest::Kind::Save);
    // A new name in the user's data folder, never this folder's template.
    EXPECT_EQ(prompter.requests[2].fileName, "painted header2");
    EXPECT_EQ(prompter.requests[2].folder.toStdString(), std::filesystem::path(Mine()).parent_path().string());

    std::ostringstream out, err;
    ASSERT_EQ(tools::RunHeaderCommand({"--palette-from", bitmap, folder / "by-command"}, out, err), 0);
    EXPECT_EQ(ReadFile(folder / "made"), ReadFile(folder / "by-command"));
    EXPECT_EQ(state.HeaderTemplate.Place(), folder / "made");
    EXPECT_EQ(state.HeaderTemplate.Header(), MakeHeader(256, 256, OtherPalette()));
    EXPECT_EQ(Chosen(), folder / "made");

    // Made over this folder's template all the same: the one it replaces is
    // kept in the history, as a texture is.
    const Bytes old = ReadFile(folder / "header2");
    prompter.Answer({bitmap, folder / "header2"});
    Click("cmdMake");
    EXPECT_EQ(ReadFile(folder / "header2"), MakeHeader(256, 256, OtherPalette()));
    const std::vector<TextureVersion> kept = TextureHistory(state.HistoryFolder).Versions(folder / "header2");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFile(kept[0].file), old);
}

// Install for Me puts the template in use where every folder finds it, and
// asks before replacing another one there; Enter keeps that one. With this
// folder's and mine both there, the dialog offers either.
TEST_F(TemplateTest, InstallForMeAndTheChoiceBetweenThisFoldersAndMine)
{
    const Bytes other = MakeHeader(256, 256, OtherPalette());
    const std::string otherFile = Put("other-template", other);
    prompter.Answer({otherFile});
    Click("cmdChoose");
    Click("cmdInstall");
    EXPECT_TRUE(prompter.questions.empty());
    EXPECT_EQ(ReadFile(Mine()), other);
    EXPECT_EQ(state.HeaderTemplate.Place(), Mine());
    EXPECT_FALSE(Button("cmdInstall")->isEnabled());  // in use already

    // Both exist now: the choice between them.
    ASSERT_TRUE(Button("cmdUseFolder")->isVisible());
    ASSERT_TRUE(Button("cmdUseMine")->isVisible());
    EXPECT_FALSE(Button("cmdUseMine")->isEnabled());
    EXPECT_EQ(Chosen(), Mine());  // this folder's comes first in the usual lookup
    EXPECT_EQ(form->StatusText(), Q("Header template: " + Mine() + " (chosen, not the usual lookup's)"));
    Click("cmdUseFolder");
    EXPECT_EQ(state.HeaderTemplate.Place(), folder / "header2");
    EXPECT_EQ(Chosen(), "");  // the usual lookup's again
    EXPECT_EQ(form->StatusText(), Q("Header template: " + folder / "header2"));
    EXPECT_EQ(Shows("lblPlace"), Q(folder / "header2") + " (found by the usual lookup)");
    Click("cmdUseMine");
    EXPECT_EQ(state.HeaderTemplate.Header(), other);
    EXPECT_EQ(Chosen(), Mine());

    // Another template over mine: asked, and Enter keeps mine.
    Click("cmdUseFolder");
    prompter.buttonAnswers = {PressEnter};
    Click("cmdInstall");
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(prompter.questions[0].text, Q(Mine() + " holds another header template. Replace it with this one?"));
    EXPECT_EQ(prompter.questions[0].buttons, (QStringList{"Replace", "Keep It"}));
    EXPECT_EQ(ReadFile(Mine()), other);
    EXPECT_EQ(state.HeaderTemplate.Place(), folder / "header2");
    prompter.buttonAnswers = {"Replace"};
    Click("cmdInstall");
    EXPECT_EQ(ReadFile(Mine()), TestHeader());
    EXPECT_EQ(state.HeaderTemplate.Place(), Mine());
    EXPECT_TRUE(prompter.messages.empty());
}

// The template chosen is the one the next run starts with; one that has
// gone since leaves the usual lookup's in use, and the status strip says so.
TEST_F(TemplateTest, TheChoiceLastsBetweenRuns)
{
    const std::string otherFile = Put("other-template", MakeHeader(256, 256, OtherPalette()));
    prompter.Answer({otherFile});
    Click("cmdChoose");
    ASSERT_EQ(state.HeaderTemplate.Place(), otherFile);

    StartRun();
    EXPECT_EQ(state.HeaderTemplate.Place(), otherFile);
    EXPECT_EQ(form->StatusText(), Q("Header template: " + otherFile + " (chosen, not the usual lookup's)"));
    // Kept in the user's config folder, in the one settings file.
    QFile ini(Q(config / "pelvane/pelvane.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("[Template]\nChosen=" + QByteArray::fromStdString(otherFile)));

    std::filesystem::remove(otherFile);
    StartRun();
    EXPECT_EQ(state.HeaderTemplate.Place(), folder / "header2");
    EXPECT_EQ(form->StatusText(),
              Q("\"" + otherFile + "\" cannot be the header template: there is no such file; in use instead: "
                + folder / "header2"));
    EXPECT_TRUE(prompter.messages.empty());
}

// A template file of another user's, whose owner could give every bitmap
// made with it his palette, is used only when the user says so, asked
// naming its owner, and Enter does not use it: one chosen earlier and
// replaced since by his (in a folder shared with him) is asked about at
// the next start, before there is a window, and one chosen in the dialog
// at once.
TEST_F(TemplateTest, AnotherUsersTemplateIsUsedOnlyWhenTheUserSaysSo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to plant";
    const std::string chosen = Put("chosen-template", MakeHeader(256, 256, OtherPalette()));
    prompter.Answer({chosen});
    Click("cmdChoose");
    ASSERT_EQ(Chosen(), chosen);
    // Replaced by his, as anyone may replace a file in a folder shared with him.
    Bytes theirs = MakeHeader(256, 256, RampPalette());
    theirs[HeaderSize - 4] = 7;  // the last entry another colour
    const std::string planted = Put("planted", theirs);
    ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    std::filesystem::rename(planted, chosen);
    const QString owner = Q("user " + UserName(65534) + "'s file");
    const auto expectAsked = [&] {
        ASSERT_EQ(prompter.questions.size(), 1u);
        EXPECT_EQ(prompter.questions[0].text,
                  Q(chosen) + " is " + owner
                      + ": whoever owns it can change the palette of every bitmap made with it.\n\n"
                        "Use it as the header template all the same?");
        EXPECT_EQ(prompter.questions[0].title, DialogTitle);
        EXPECT_EQ(prompter.questions[0].buttons, (QStringList{"Use It", "Don't Use It"}));
        EXPECT_EQ(prompter.questions[0].defaultButton, 1);
        prompter.questions.clear();
    };

    prompter.buttonAnswers = {PressEnter};
    StartRun();
    expectAsked();
    EXPECT_EQ(state.HeaderTemplate.Place(), folder / "header2");
    EXPECT_EQ(form->StatusText(),
              "\"" + Q(chosen) + "\" is " + owner + " and was not used; in use instead: " + Q(folder / "header2"));
    EXPECT_EQ(Chosen(), chosen);  // still the choice: it may be the user's again
    prompter.buttonAnswers = {"Use It"};
    StartRun();
    expectAsked();
    EXPECT_EQ(state.HeaderTemplate.Header(), theirs);

    // Choose… in the dialog: Enter keeps the template in use.
    KeepChosenTemplate(SettingsFile(PreferencesFile()), "");
    StartRun();
    prompter.Answer({chosen});
    prompter.buttonAnswers = {PressEnter};
    Click("cmdChoose");
    expectAsked();
    EXPECT_EQ(state.HeaderTemplate.Place(), folder / "header2");
    EXPECT_EQ(Chosen(), "");
    prompter.Answer({chosen});
    prompter.buttonAnswers = {"Use It"};
    Click("cmdChoose");
    expectAsked();
    EXPECT_EQ(state.HeaderTemplate.Header(), theirs);
    EXPECT_EQ(Chosen(), chosen);
    EXPECT_TRUE(prompter.messages.empty());
}

// A start without any template asks what to do: make one with our palette
// for the user (Enter), choose a file, or go on without one.
TEST_F(TemplateTest, AStartWithoutATemplateOffersEachWayOn)
{
    std::filesystem::remove(folder / "header2");
    const QString why = Q("Error 2: No header template was found. Looked for \"" + folder / "header2" + "\", \""
                          + Mine() + "\", \"" + system / "pelvane/header2"
                          + "\". To make one, run \"pelvane-header --install\" or install the pelvane package.");
    const QStringList buttons = {"Make One for Me", "Choose a File…", "Go On Without One"};

    // Make One for Me: what pelvane-header --install writes.
    prompter.buttonAnswers = {PressEnter};
    StartRun();
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_TRUE(prompter.questions[0].text.startsWith(why + "\n\n")) << prompter.questions[0].text.toStdString();
    EXPECT_EQ(prompter.questions[0].title, DialogTitle);
    EXPECT_EQ(prompter.questions[0].buttons, buttons);
    std::ostringstream out, err;
    TempFolder commandData;
    ASSERT_EQ(tools::RunHeaderCommand({"--install"}, out, err, {commandData.path(), {}}), 0);
    EXPECT_EQ(ReadFile(Mine()), ReadFile(commandData / "pelvane/header2"));
    EXPECT_EQ(state.HeaderTemplate.Place(), Mine());
    EXPECT_EQ(Chosen(), "");  // the usual lookup finds it
    EXPECT_EQ(form->StatusText(), "");
    const Bytes texture = TestTexture(9);
    OpenTexture(Put("plane.0af", texture));
    EXPECT_EQ(CurrentImage(), TextureToBitmap(OurHeaderTemplate(), texture));

    // Choose a File…: a bad file is refused and a cancel asks again; a good
    // one is in use, and chosen for the runs after.
    std::filesystem::remove(Mine());
    prompter.questions.clear();
    const std::string shortFile = Put("short", Bytes(10, 0));
    const std::string good = Put("good-template", MakeHeader(256, 256, OtherPalette()));
    prompter.buttonAnswers = {"Choose a File…", "Choose a File…", "Choose a File…"};
    prompter.Answer({shortFile, "", good});
    StartRun();
    EXPECT_EQ(prompter.questions.size(), 3u);
    ExpectOneMessage(
        Q("\"" + shortFile + "\" cannot be the header template: it holds 10 bytes; a header template needs 1078"),
        DialogTitle);
    EXPECT_EQ(state.HeaderTemplate.Place(), good);
    EXPECT_EQ(Chosen(), good);
    EXPECT_EQ(form->StatusText(), Q("Header template: " + good + " (chosen; the usual lookup finds none)"));

    // Go On Without One: bitmaps open and save, and every command that
    // needs a template refuses with the words of the first release.
    std::filesystem::remove(good);
    prompter.questions.clear();
    prompter.buttonAnswers = {"Go On Without One"};
    StartRun();
    EXPECT_EQ(prompter.questions.size(), 1u);
    EXPECT_FALSE(state.HeaderTemplate.Exists());
    EXPECT_EQ(form->StatusText(), why.mid(9));  // less "Error 2: "
    EXPECT_EQ(Chosen(), good);  // kept: its drive may come back
    for (const char* command : {"mTexOpen", "mAirShow", "mPalExport"}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(Choose(command));
        ExpectOneMessage(why, ErrorTitle);
    }
    Bytes bitmap = MakeHeader(4, 2, OtherPalette());
    bitmap.insert(bitmap.end(), 8, 3);
    prompter.Answer({Put("picture.bmp", bitmap)});
    ASSERT_TRUE(Choose("mBMPopen"));
    EXPECT_TRUE(prompter.messages.empty());
    ASSERT_TRUE(Choose("mTexSave"));
    ExpectOneMessage(why, ErrorTitle);
    prompter.Answer({folder / "copy.bmp"});
    ASSERT_TRUE(Choose("mBMPSave"));
    EXPECT_EQ(ReadFile(folder / "copy.bmp"), bitmap);
    // The dialog says there is none, and a template chosen there works at once.
    EXPECT_EQ(Shows("lblPlace"), "none");
    EXPECT_FALSE(Button("cmdInstall")->isEnabled());
    const std::string again = Put("again-template", TestHeader());
    prompter.Answer({again});
    Click("cmdChoose");
    EXPECT_EQ(state.HeaderTemplate.Place(), again);
    OpenTexture(Put("plane.0af", texture));
    EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), texture));
    EXPECT_TRUE(prompter.messages.empty());
}

// A texture whose length is that of a square 16 to 2048 pixels a side is
// shown, and saved as a bitmap, with the template's header made for its
// size, and saved back byte for byte; any other length keeps the
// template's header and says both lengths.
TEST_F(TemplateTest, TexturesOfEverySquareSizeThroughTheWindow)
{
    struct Case {
        std::size_t length;
        int side;  // 0: the template's own header
    };
    const Case cases[] = {{16 * 16, 16},     {64 * 64, 64},     {128 * 128, 128}, {256 * 256, 0}, {512 * 512, 512},
                          {2048 * 2048, 2048}, {2049 * 2049, 0}, {65535, 0},       {65537, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const Bytes texture = Counting(c.length, 3);
        const std::string path = Put("t.r8", texture);
        OpenTexture(path);
        EXPECT_TRUE(prompter.messages.empty());
        const Bytes header = c.side != 0 ? state.HeaderTemplate.AtSize(c.side, c.side) : TestHeader();
        EXPECT_EQ(CurrentImage(), TextureToBitmap(header, texture));
        const int shownSide = c.side != 0 ? c.side : 256;
        EXPECT_EQ(form->View()->Picture().size(), QSize(shownSide, shownSide));
        const std::string size = std::to_string(c.side) + " \u00D7 " + std::to_string(c.side);
        const std::string status =
            c.side != 0         ? " (a " + size + " texture; the header template's palette at that size)"
            : c.length == 65536 ? ""
                                : " (" + std::to_string(c.length) + " bytes; the header template expects 65536)";
        EXPECT_EQ(form->StatusText().toStdString(), path + status);

        prompter.Answer({folder / "t.bmp", folder / "back.r8"});
        ASSERT_TRUE(Choose("mBMPSave"));
        ASSERT_TRUE(Choose("mTexSave"));
        EXPECT_EQ(ReadFile(folder / "t.bmp"), TextureToBitmap(header, texture));
        EXPECT_EQ(ReadFile(folder / "back.r8"), texture);
        EXPECT_TRUE(prompter.messages.empty());
        EXPECT_TRUE(prompter.textureQuestions.empty());
    }
}

// What lies where the user's own template goes is written over, or asked
// about, by one rule: Install for Me asks exactly where pelvane-header
// --install needs --overwrite (another file's bytes), and neither asks for
// an empty file, which holds nothing to lose, nor for a pipe, which is
// written in place.
TEST(WritingOver, InstallForMeAsksWherePelvaneHeaderNeedsOverwrite)
{
    TempFolder folder;
    AppState state;
    state.Folders.dataHome = folder / "data";
    const std::string place = folder / "data/pelvane/header2";
    const Bytes header = MakeHeader(256, 256, RampPalette());
    const Bytes other = MakeHeader(256, 256, OtherPalette());
    enum class There { Nothing, Empty, Same, Other, Pipe };
    struct Case {
        const char* name;
        There there;
        bool asks;  // and needs --overwrite
    };
    const Case cases[] = {
        {"nothing", There::Nothing, false},
        {"an empty file", There::Empty, false},
        {"the same template", There::Same, false},
        {"another template", There::Other, true},
        {"a pipe", There::Pipe, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool window : {false, true}) {
            SCOPED_TRACE(window ? "Install for Me" : "pelvane-header --install");
            std::filesystem::remove_all(folder / "data");
            std::filesystem::create_directories(folder / "data/pelvane");
            int reader = -1;  // the pipe's other end, which takes what is written
            if (c.there == There::Pipe) {
                ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0);
                reader = ::open(place.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                ASSERT_GE(reader, 0);
            } else if (c.there != There::Nothing) {
                WriteFile(place, c.there == There::Empty ? Bytes() : c.there == There::Same ? header : other);
            }
            bool asked = false;
            if (window) {
                FakePrompter prompter;
                prompter.buttonAnswers = {"Keep It"};
                const std::optional<std::string> written = InstallForUser(state, prompter, nullptr, header);
                asked = !prompter.questions.empty();
                EXPECT_EQ(written.has_value(), !c.asks);
            } else {
                std::ostringstream out, err;
                asked = tools::RunHeaderCommand({"--install"}, out, err, state.Folders) != 0;
                EXPECT_EQ(err.str(), c.asks ? "pelvane-header: \"" + place
                                                  + "\" holds other bytes and was left as it is; --overwrite "
                                                    "replaces it\n"
                                            : "");
            }
            EXPECT_EQ(asked, c.asks);
            if (c.there == There::Pipe) {
                Bytes taken(2 * header.size());
                const ssize_t n = ::read(reader, taken.data(), taken.size());
                taken.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
                EXPECT_EQ(taken, header);
                ::close(reader);
            } else {
                EXPECT_EQ(ReadFile(place), c.asks ? other : header);
            }
        }
    }
}

}  // namespace

// The main window through its real menus: Open Texture, Open BMP, the Save
// commands, Quit, and what every kind of bad input gets.
#include <cerrno>
#include <filesystem>

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

#include "Conversions.h"
#include "FailureCode.h"
#include "Form1.h"
#include "GuiTestSupport.h"
#include "PictureBox.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

const QString ErrorTitle = QStringLiteral("I/O Error");

class MainWindowTest : public WindowTest {
protected:
    // The view's picture, for telling whether a command changed it.
    qint64 ViewKey() const { return form->View()->Picture().cacheKey(); }
    bool ViewEmpty() const { return form->View()->Picture().isNull(); }

    void OpenTexture(const std::string& path)
    {
        prompter.Answer({path});
        ASSERT_TRUE(Choose("mTexOpen"));
    }
    void ExpectOneMessage(const QString& text)
    {
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].text, text);
        EXPECT_EQ(prompter.messages[0].title, ErrorTitle);
        prompter.messages.clear();
    }
    // "Error N: ..." naming the file, as the top-level report gives it.
    void ExpectFailureMessage(int number, const std::string& path)
    {
        ASSERT_EQ(prompter.messages.size(), 1u);
        const QString text = prompter.messages[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Error %1: ").arg(number))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(path))) << text.toStdString();
        EXPECT_EQ(prompter.messages[0].title, ErrorTitle);
        prompter.messages.clear();
    }
};

TEST_F(MainWindowTest, StartsAsDesigned)
{
    EXPECT_EQ(form->windowTitle(), "Pelvane 0.1");
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_EQ(form->centralWidget()->size(), QSize(274, 305 - 17));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->View()->geometry(), QRect(8, 8, 257, 265));
    EXPECT_TRUE(ViewEmpty());
    EXPECT_EQ(form->statusBar()->objectName(), "StatusBar1");
    EXPECT_EQ(form->statusBar()->height(), 17);
    EXPECT_EQ(form->StatusText(), "");
    EXPECT_FALSE(SavesEnabled());
    EXPECT_EQ(App.WorkFolder, folder.path() + "/");
    EXPECT_EQ(App.HeaderTemplate, TestHeader());

    // The menus, item by item: object name and caption ("-" a separator).
    const std::vector<std::pair<QString, QStringList>> menus = {
        {"mfile File",
         {"mTexOpen Open Texture", "mBMPopen Open BMP", "mSep1 -", "mTexSave Save as Texture",
          "mBMPSave Save as BMP", "mSep2 -", "mquit Quit"}},
        {"mAir Aircraft", {"mAirShow Show aircraft textures"}},
        {"mHelp Help", {"mAbout About..."}},
    };
    const QList<QAction*> bar = form->menuBar()->actions();
    ASSERT_EQ(bar.size(), 3);
    for (std::size_t m = 0; m < menus.size(); ++m) {
        QMenu* menu = bar[static_cast<qsizetype>(m)]->menu();
        EXPECT_EQ(menu->objectName() + " " + menu->title(), menus[m].first);
        QStringList items;
        for (QAction* action : menu->actions()) {
            items << action->objectName() + " " + (action->isSeparator() ? "-" : action->text());
            EXPECT_TRUE(action->shortcut().isEmpty());
        }
        EXPECT_EQ(items, menus[m].second);
    }
}

TEST_F(MainWindowTest, StartUpFailsWithoutAFullTemplate)
{
    form.reset();
    std::filesystem::remove(folder / "header2");
    try {
        Form1 broken(prompter);
        FAIL() << "started without a template";
    } catch (const FailureCode& failure) {
        EXPECT_EQ(failure.Number, ENOENT);
        EXPECT_NE(failure.Description.find("header2"), std::string::npos);
    }
    WriteFile(folder / "header2", Bytes(100, 'B'));
    EXPECT_THROW(Form1 broken(prompter), FailureCode);
}

TEST_F(MainWindowTest, DisabledSavesCannotBeChosen)
{
    EXPECT_FALSE(Choose("mTexSave"));
    EXPECT_FALSE(Choose("mBMPSave"));
    EXPECT_TRUE(prompter.requests.empty());
}

TEST_F(MainWindowTest, DialogsAskWithTheirTitlesAndFilters)
{
    const std::string texture = Put("a.r8", TestTexture());
    prompter.Answer({texture, "", "", "", ""});
    Choose("mTexOpen");
    Choose("mBMPopen");
    Choose("mTexSave");
    Choose("mBMPSave");
    Choose("mAirShow");

    struct Expected {
        const char* dialog;
        FileDialogRequest::Kind kind;
        const char* title;
        const char* filter;
    };
    using Kind = FileDialogRequest::Kind;
    const Expected expected[] = {
        {"CommonDialog1", Kind::Open, "Select Source",
         "All files(*.*) |*.*|Texture files (*.r8) |*.r8|Aircraft Texture Files (*.*af) |*.*af"},
        {"CommonDialog1", Kind::Open, "Select Source", "Bitmap files (*.bmp) |*.bmp"},
        {"CommonDialog2", Kind::Save, "Save as", "All files(*.*) |*.*|Texture files (*.r8) |*.r8"},
        {"CommonDialog2", Kind::Save, "Save as", "All files(*.*) |*.*|Bitmap files (*.bmp) |*.bmp"},
        {"CommonDialog1", Kind::Open, "Select Source", "Aircraft Texture Files (*.*af) |*.*af"},
    };
    ASSERT_EQ(prompter.requests.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(prompter.requests[i].dialog, expected[i].dialog) << i;
        EXPECT_EQ(prompter.requests[i].kind, expected[i].kind) << i;
        EXPECT_EQ(prompter.requests[i].title, expected[i].title) << i;
        EXPECT_EQ(prompter.requests[i].filter, expected[i].filter) << i;
    }
    // The open dialog keeps the last choice for its next use; the save
    // dialog has its own memory.
    EXPECT_TRUE(prompter.requests[0].fileName.isEmpty());
    EXPECT_EQ(prompter.requests[1].folder.toStdString(), folder.path());
    EXPECT_EQ(prompter.requests[1].fileName, "a.r8");
    EXPECT_TRUE(prompter.requests[2].folder.isEmpty());
}

TEST_F(MainWindowTest, NameFiltersShowTheDescriptionsAndMatchEveryFile)
{
    EXPECT_EQ(NameFilters("All files(*.*) |*.*|Texture files (*.r8) |*.r8|Aircraft Texture Files (*.*af) |*.*af"),
              QStringList({"All files(*.*) (*)", "Texture files (*.r8) (*.r8 *.R8)",
                           "Aircraft Texture Files (*.*af) (*.*af *.*AF)"}));
    EXPECT_EQ(NameFilters("Bitmap files (*.bmp) |*.bmp"), QStringList({"Bitmap files (*.bmp) (*.bmp *.BMP)"}));
}

TEST_F(MainWindowTest, TextureToBitmapAndBackByteForByte)
{
    const Bytes texture = TestTexture(5);
    const std::string source = Put("plane.r8", texture);
    OpenTexture(source);

    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(App.SourcePath, source);
    EXPECT_EQ(form->StatusText().toStdString(), source);
    EXPECT_TRUE(SavesEnabled());
    EXPECT_EQ(form->View()->Picture().size(), QSize(256, 256));
    EXPECT_EQ(form->View()->size(), QSize(258, 258));  // the picture and its border
    Bytes bitmap = TestHeader();
    bitmap.insert(bitmap.end(), texture.begin(), texture.end());
    EXPECT_EQ(App.ImageBuffer, bitmap);
    EXPECT_FALSE(Exists(ScratchPath()));

    // Save as BMP over a longer file leaves exactly the bitmap.
    const std::string bmp = Put("plane.bmp", Bytes(100000, 'x'));
    prompter.Answer({bmp});
    ASSERT_TRUE(Choose("mBMPSave"));
    EXPECT_EQ(ReadFile(bmp), bitmap);
    EXPECT_EQ(App.TargetPath, bmp);

    // ... and back: Open BMP, then Save as Texture twice and Save as BMP;
    // the current image keeps its header throughout.
    prompter.Answer({bmp, folder / "back.r8", folder / "again.r8", folder / "again.bmp"});
    ASSERT_TRUE(Choose("mBMPopen"));
    EXPECT_EQ(App.ImageBuffer, bitmap);
    ASSERT_TRUE(Choose("mTexSave"));
    ASSERT_TRUE(Choose("mTexSave"));
    ASSERT_TRUE(Choose("mBMPSave"));
    EXPECT_EQ(ReadFile(folder / "back.r8"), texture);
    EXPECT_EQ(ReadFile(folder / "again.r8"), texture);
    EXPECT_EQ(ReadFile(folder / "again.bmp"), bitmap);
    EXPECT_EQ(App.SourcePath, bmp);
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainWindowTest, SaveAsTextureDropsExactly1078Bytes)
{
    // A bitmap with a shorter header than the template's: its texture is
    // still everything after byte 1078, and a tiny image gives an empty file.
    QImage small(4, 4, QImage::Format_RGB888);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(QString::fromStdString(folder / "small.bmp")));
    const Bytes smallBmp = ReadFile(folder / "small.bmp");
    ASSERT_LE(smallBmp.size(), 1078u);
    QImage line(2000, 1, QImage::Format_RGB888);
    line.fill(Qt::blue);
    ASSERT_TRUE(line.save(QString::fromStdString(folder / "line.bmp")));
    const Bytes lineBmp = ReadFile(folder / "line.bmp");

    prompter.Answer({folder / "small.bmp", folder / "small.r8", folder / "line.bmp", folder / "line.r8"});
    Choose("mBMPopen");
    Choose("mTexSave");
    Choose("mBMPopen");
    Choose("mTexSave");
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(ReadFile(folder / "small.r8").empty());
    EXPECT_EQ(ReadFile(folder / "line.r8"), Bytes(lineBmp.begin() + 1078, lineBmp.end()));
}

TEST_F(MainWindowTest, OpenTextureRefusesABitmapThatBeginsBM6)
{
    Bytes bm6 = TestHeader();
    bm6.insert(bm6.end(), 500, 9);
    const std::string path = Put("looks.bmp", bm6);
    OpenTexture(path);

    ExpectOneMessage("Oops, that seems to be a BMP file...");
    EXPECT_TRUE(SavesEnabled());
    EXPECT_EQ(form->StatusText().toStdString(), path);
    EXPECT_EQ(App.ImageBuffer, bm6);
    EXPECT_TRUE(ViewEmpty());

    prompter.Answer({folder / "out.r8", folder / "out.bmp"});
    Choose("mTexSave");
    Choose("mBMPSave");
    EXPECT_EQ(ReadFile(folder / "out.r8"), Bytes(500, 9));
    EXPECT_EQ(ReadFile(folder / "out.bmp"), bm6);
}

TEST_F(MainWindowTest, OpenTextureTakesOtherBitmapsAsTextures)
{
    Bytes bitmap = TestHeader();
    bitmap[2] = 0x37;
    const std::string path = Put("other.bmp", bitmap);
    OpenTexture(path);
    Bytes expected = TestHeader();
    expected.insert(expected.end(), bitmap.begin(), bitmap.end());
    EXPECT_EQ(App.ImageBuffer, expected);
    prompter.messages.clear();  // whether this decodes is the reader's business
}

TEST_F(MainWindowTest, EmptyNamesChangeNothingElse)
{
    const std::string texture = Put("a.r8", TestTexture());
    OpenTexture(texture);
    const Bytes image = App.ImageBuffer;
    const qint64 view = ViewKey();

    prompter.Answer({"", "", "", ""});
    Choose("mTexOpen");
    EXPECT_EQ(App.SourcePath, "");
    EXPECT_EQ(form->StatusText().toStdString(), texture);  // Open Texture leaves the strip
    App.SourcePath = texture;
    Choose("mBMPopen");
    EXPECT_EQ(App.SourcePath, "");
    EXPECT_EQ(form->StatusText(), "");  // Open BMP shows the empty name
    App.TargetPath = "old";
    Choose("mTexSave");
    EXPECT_EQ(App.TargetPath, "");
    Choose("mBMPSave");
    EXPECT_EQ(App.ImageBuffer, image);
    EXPECT_EQ(ViewKey(), view);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2) << "something was written";
}

// Open Texture's failures are reported and the program goes on, with what
// the command did before the failure still done.
TEST_F(MainWindowTest, OpenTextureFailuresAreReported)
{
    const std::string texture = Put("good.r8", TestTexture());
    OpenTexture(texture);
    const Bytes image = App.ImageBuffer;
    const qint64 view = ViewKey();

    std::filesystem::create_directory(folder / "a folder");
    struct Case {
        std::string path;
        int number;
        bool readable;  // the file's bytes reach the current image
    };
    const Case cases[] = {
        {folder / "missing.r8", ENOENT, false},
        {folder / "a folder", EISDIR, false},
        {Put("empty.r8", {}), NotAPicture, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        App.ImageBuffer = image;
        OpenTexture(c.path);
        ExpectFailureMessage(c.number, c.number == NotAPicture ? ScratchPath() : c.path);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(App.SourcePath, c.path);
        EXPECT_EQ(form->StatusText().toStdString(), c.path);
        EXPECT_TRUE(SavesEnabled());
        if (c.readable)
            EXPECT_EQ(App.ImageBuffer.size(), HeaderSize + ReadFile(c.path).size());
        else
            EXPECT_EQ(App.ImageBuffer, image);
        EXPECT_EQ(ViewKey(), view);
        EXPECT_FALSE(Exists(ScratchPath()));
    }
}

TEST_F(MainWindowTest, OpenTextureOfTheWrongLengthShowsWhatThereIs)
{
    // No size test: the reader shows a short texture's rows and leaves the
    // rest in colour 0; a long texture's extra bytes are not shown.
    for (const std::size_t length : {100u, 70000u}) {
        OpenTexture(Put("odd.r8", Bytes(length, 1)));
        EXPECT_TRUE(prompter.messages.empty()) << length;
        EXPECT_EQ(form->View()->Picture().size(), QSize(256, 256));
        EXPECT_EQ(App.ImageBuffer.size(), HeaderSize + length);
    }
}

TEST_F(MainWindowTest, OpenTextureOfAnUnreadableFile)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "running as root, where permission bits stop no read";
    const std::string path = Put("secret.r8", TestTexture());
    std::filesystem::permissions(path, std::filesystem::perms::owner_write);
    OpenTexture(path);
    ExpectFailureMessage(EACCES, path);
    EXPECT_TRUE(App.ImageBuffer.empty());
}

TEST_F(MainWindowTest, OpenBmpReportsItsOwnFailures)
{
    Bytes good = TestHeader();
    good.insert(good.end(), 65536, 3);
    Bytes huge = good;  // claims 100000 x 100000 pixels
    huge[18] = 0xA0, huge[19] = 0x86, huge[20] = 0x01;
    huge[22] = 0xA0, huge[23] = 0x86, huge[24] = 0x01;
    std::filesystem::create_directory(folder / "a folder");

    struct Case {
        std::string path;
        QString message;
        bool readable;  // the file's bytes reach the current image
    };
    const Case cases[] = {
        {folder / "missing.bmp", " Unknown Error... 2", false},
        {folder / "a folder", " Unknown Error... 21", false},
        {Put("text.bmp", Bytes(5000, 'x')), "Not a valid BMP file!", true},
        {Put("empty.bmp", {}), "Not a valid BMP file!", true},
        {Put("cut-header.bmp", Bytes(good.begin(), good.begin() + 30)), "Not a valid BMP file!", true},
        {Put("huge.bmp", huge), "Not a valid BMP file!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        App.ImageBuffer = {1, 2, 3};
        QElapsedTimer timer;
        timer.start();
        prompter.Answer({c.path});
        Choose("mBMPopen");
        EXPECT_LT(timer.elapsed(), 5000) << "a refused file must fail fast";
        ExpectOneMessage(c.message);
        EXPECT_EQ(App.SourcePath, c.path);
        EXPECT_EQ(form->StatusText().toStdString(), c.path);
        EXPECT_EQ(App.ImageBuffer, c.readable ? ReadFile(c.path) : Bytes({1, 2, 3}));
        EXPECT_EQ(SavesEnabled(), c.readable);
        EXPECT_TRUE(ViewEmpty());
    }
}

TEST_F(MainWindowTest, OpenBmpShowsABitmapCutInItsPixels)
{
    // The reader shows what there is of a bitmap whose pixels end early.
    Bytes cut = TestHeader();
    cut.insert(cut.end(), 30000, 3);
    const std::string path = Put("cut.bmp", cut);
    prompter.Answer({path});
    Choose("mBMPopen");
    EXPECT_TRUE(prompter.messages.empty() || prompter.messages[0].text == "Not a valid BMP file!");
    prompter.messages.clear();
    EXPECT_EQ(App.ImageBuffer, cut);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, SaveFailuresKeepTheOldFileAndTheProgram)
{
    OpenTexture(Put("a.r8", TestTexture()));
    prompter.Answer({"/dev/full", "/dev/full"});
    Choose("mTexSave");
    ExpectFailureMessage(ENOSPC, "/dev/full");
    Choose("mBMPSave");
    ExpectFailureMessage(ENOSPC, "/dev/full");
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(SavesEnabled());
}

TEST_F(MainWindowTest, SaveIntoAFolderWithoutWritePermission)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "running as root, where permission bits stop no write";
    OpenTexture(Put("a.r8", TestTexture()));
    std::filesystem::create_directory(folder / "locked");
    const std::string old = folder / "locked/old.bmp";
    WriteFile(old, Bytes(10, 'o'));
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    prompter.Answer({old});
    Choose("mBMPSave");
    ExpectFailureMessage(EACCES, old);
    EXPECT_EQ(ReadFile(old), Bytes(10, 'o'));
}

TEST_F(MainWindowTest, ALinkPlantedAtTheScratchNameIsNotFollowed)
{
    const std::string victim = Put("victim", Bytes(10, 'v'));
    std::filesystem::create_symlink(victim, ScratchPath());
    OpenTexture(Put("a.r8", TestTexture()));
    ExpectFailureMessage(ELOOP, ScratchPath());
    EXPECT_EQ(ReadFile(victim), Bytes(10, 'v'));
    EXPECT_TRUE(std::filesystem::is_symlink(ScratchPath()));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, QuitRemovesALeftoverScratchFileAndClosesEverything)
{
    WriteFile(ScratchPath(), Bytes(10, 's'));
    prompter.Answer({});
    Choose("mAbout");
    ASSERT_NE(form->About(), nullptr);
    Choose("mquit");
    EXPECT_FALSE(Exists(ScratchPath()));
    EXPECT_FALSE(form->isVisible());
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->About(), nullptr);
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainWindowTest, QuitWithoutAScratchFileLeavesNone)
{
    form->close();  // the close box's way
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(Exists(ScratchPath()));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainWindowTest, QuitThatCannotCleanUpSaysWhyAndKeepsRunning)
{
    std::filesystem::create_directory(ScratchPath());
    Choose("mquit");
    ExpectFailureMessage(EISDIR, ScratchPath());
    EXPECT_TRUE(form->isVisible());
}

}  // namespace

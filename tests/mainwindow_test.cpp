// The main window through its real menus: Open Texture, Open BMP, the Save
// commands, Quit, and what every kind of bad input gets.
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <QAction>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

#include "GuiTestSupport.h"
#include "about/Form2.h"
#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "gallery/Form3.h"
#include "mainwindow/ElidedLabel.h"
#include "mainwindow/Form1.h"
#include "mainwindow/PictureBox.h"
#include "mainwindow/Pictures.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

// Every error dialog in these tests is checked against this title, whichever command failed.
const QString ErrorTitle = QStringLiteral("I/O Error");

// Fixture whose helpers read the main window's view and check the scripted prompter's queued
// answers and recorded messages, so that each test drives the window only through its menu
// actions.
class MainWindowTest : public WindowTest {
protected:
    // The view's picture, for telling whether a command changed it.
    qint64 ViewKey() const { return form->View()->Picture().cacheKey(); }
    // A null picture means nothing is shown, as at start or after a bytes-kept-but-not-shown open.
    bool ViewEmpty() const { return form->View()->Picture().isNull(); }

    // Queues the answer before choosing, because the command opens its file dialog at once and
    // takes the next queued answer; the assertion also requires that Open Texture is enabled.
    void OpenTexture(const std::string& path)
    {
        prompter.Answer({path});
        ASSERT_TRUE(Choose("mTexOpen"));
    }
    void ExpectOneMessage(const QString& text)
    {
        // Exactly one message: a second dialog for the same failure would fail here.
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].text, text);
        EXPECT_EQ(prompter.messages[0].title, ErrorTitle);
        // Cleared so that the next check in the same test counts from zero.
        prompter.messages.clear();
    }
    // "Error N: <action> "<path>": <the system's text>", as a command's
    // failure is reported.
    void ExpectFailureMessage(int number, const std::string& action, const std::string& path)
    {
        // For example, a missing file at path P with number 2 gives "Error 2: Cannot read "P": No
        // such file or directory", the same text spelled out in OpenTextureFailuresChangeNothing.
        ExpectOneMessage(QStringLiteral("Error %1: %2 \"%3\": %4")
                             .arg(number)
                             .arg(QString::fromStdString(action), QString::fromStdString(path),
                                  QString::fromLocal8Bit(std::strerror(number))));
    }
};

// The window's fixed look at start: title, icon sizes, flags, geometry, fonts, status bar and the
// full menu tree.
TEST_F(MainWindowTest, StartsAsDesigned)
{
    // The window title includes a version string.
    EXPECT_EQ(form->windowTitle(), "Pelvane 0.1");
    EXPECT_EQ(form->windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {64, 64}}));
    // A fixed window with a caption and a close box, no minimise or maximise.
    EXPECT_EQ(form->windowFlags(), Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                                       | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The client area at (1440, 1875) twips, 4110 x 4575, with the 18-pixel
    // menu bar above it.
    EXPECT_EQ(form->menuBar()->height(), 18);
    // At 15 twips per pixel, 1440/15 = 96, 1875/15 = 125, 4110/15 = 274 and 4575/15 = 305; the
    // frame's top and height grow by the menu bar's 18 pixels.
    EXPECT_EQ(form->geometry(), QRect(96, 125 - 18, 274, 305 + 18));
    // The window and each of its three menus must carry the same requested font; the streamed
    // object name tells which widget failed.
    for (QWidget* widget : std::initializer_list<QWidget*>{form.get(), form->findChild<QMenu*>("mfile"),
                                                           form->findChild<QMenu*>("mAir"), form->findChild<QMenu*>("mHelp")}) {
        EXPECT_EQ(widget->font().family(), "MS Sans Serif") << widget->objectName().toStdString();
        EXPECT_EQ(widget->font().pointSizeF(), 8.25);
        // QFontInfo reports the family actually used, so this checks what the requested family
        // resolves to on the test machine.
        EXPECT_EQ(QFontInfo(widget->font()).family(), "Liberation Sans");
    }
    // 305 less the 17-pixel status bar checked below.
    EXPECT_EQ(form->centralWidget()->size(), QSize(274, 305 - 17));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->View()->geometry(), QRect(8, 8, 257, 265));
    EXPECT_TRUE(ViewEmpty());
    EXPECT_EQ(form->statusBar()->objectName(), "StatusBar1");
    EXPECT_EQ(form->statusBar()->height(), 17);
    EXPECT_EQ(form->StatusText(), "");
    // No image is loaded yet, so both Save commands start disabled.
    EXPECT_FALSE(SavesEnabled());

    // The menus, item by item: object name and caption ("-" a separator).
    const std::vector<std::pair<QString, QStringList>> menus = {
        {"mfile File",
         {"mTexOpen Open Texture", "mBMPopen Open BMP", "mSep1 -", "mTexSave Save as Texture",
          "mBMPSave Save as BMP", "mSep2 -", "mquit Quit"}},
        {"mAir Aircraft", {"mAirShow Show aircraft textures"}},
        {"mHelp Help", {"mAbout About..."}},
    };
    // Menu bar actions in order File, Aircraft, Help, matched by index against the table above.
    const QList<QAction*> bar = form->menuBar()->actions();
    ASSERT_EQ(bar.size(), 3);
    for (std::size_t m = 0; m < menus.size(); ++m) {
        QMenu* menu = bar[static_cast<qsizetype>(m)]->menu();
        EXPECT_EQ(menu->objectName() + " " + menu->title(), menus[m].first);
        QStringList items;
        for (QAction* action : menu->actions()) {
            // Separators have no text, so they are written as "-" to match the table.
            items << action->objectName() + " " + (action->isSeparator() ? "-" : action->text());
            EXPECT_TRUE(action->shortcut().isEmpty());
        }
        EXPECT_EQ(items, menus[m].second);
    }
}

TEST_F(MainWindowTest, DisabledSavesCannotBeChosen)
{
    // Choose reports false for a disabled item, and no dialog request is recorded, so the command
    // never ran.
    EXPECT_FALSE(Choose("mTexSave"));
    EXPECT_FALSE(Choose("mBMPSave"));
    EXPECT_TRUE(prompter.requests.empty());
}

TEST_F(MainWindowTest, DialogsAskWithTheirTitlesAndFilters)
{
    const std::string texture = Put("a.r8", TestTexture());
    // One answer per command below, in order: a texture for Open Texture, then empty answers that
    // cancel the other four dialogs.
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
    // In the order the commands were chosen; filters are "description |pattern" pairs joined by
    // "|".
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
    // Request 1 is Open BMP, which reuses the open dialog just given a.r8, so it starts in that
    // folder with that name.
    EXPECT_EQ(prompter.requests[1].folder.toStdString(), folder.path());
    EXPECT_EQ(prompter.requests[1].fileName, "a.r8");
    // Request 2 is the first save dialog use, which starts with no folder even though the open
    // dialog has one.
    EXPECT_TRUE(prompter.requests[2].folder.isEmpty());
    // A cancel forgets nothing.
    EXPECT_TRUE(prompter.requests[3].folder.isEmpty());
    // Open BMP was cancelled at request 1, yet Show aircraft textures still gets the folder and
    // name from the earlier Open Texture.
    EXPECT_EQ(prompter.requests[4].folder.toStdString(), folder.path());
    EXPECT_EQ(prompter.requests[4].fileName, "a.r8");
}

// NameFilters turns the "description |patterns" format into Qt name filters.
TEST(NameFilters, ShowTheDescriptionsAndMatchEveryFile)
{
    // "*.*" becomes "*"; each pattern gets an upper-case twin, so "*.a;*.B" gives "*.a *.A *.B"
    // with no twin added for the already upper-case "*.B"; no pattern part gives no filter.
    const std::pair<QString, QStringList> cases[] = {
        {"All files(*.*) |*.*|Texture files (*.r8) |*.r8|Aircraft Texture Files (*.*af) |*.*af",
         {"All files(*.*) (*)", "Texture files (*.r8) (*.r8 *.R8)", "Aircraft Texture Files (*.*af) (*.*af *.*AF)"}},
        {"Bitmap files (*.bmp) |*.bmp", {"Bitmap files (*.bmp) (*.bmp *.BMP)"}},
        {"Two (*.a;*.B) |*.a;*.B", {"Two (*.a;*.B) (*.a *.A *.B)"}},
        {"", {}},
        {"Lonely description", {}},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(NameFilters(filter), expected) << filter.toStdString();
}

TEST_F(MainWindowTest, TextureToBitmapAndBackByteForByte)
{
    // Texture bytes built from the value 5, which the comment below takes as the first byte.
    const Bytes texture = TestTexture(5);
    const std::string source = Put("plane.r8", texture);
    OpenTexture(source);

    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(state.SourcePath, source);
    EXPECT_EQ(form->StatusText().toStdString(), source);
    EXPECT_TRUE(SavesEnabled());
    EXPECT_EQ(form->View()->Picture().size(), QSize(256, 256));
    // 256 + 2: one border pixel on each side.
    EXPECT_EQ(form->View()->size(), QSize(258, 258));  // the picture and its border
    // Painted inside a black one-pixel border, top row first: the first
    // texture byte, 5, is the bottom left pixel; grey shades 5, 6 and 4.
    const QImage shot = form->View()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(258, 258));
    // Opposite corners of the grab are border pixels.
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(shot.pixelColor(257, 257), QColor(0, 0, 0));
    // Bottom picture row sits at y = 256 and its first pixel at x = 1, so the texture's first byte
    // is painted bottom-up, as in a bitmap.
    EXPECT_EQ(shot.pixelColor(1, 256), QColor(142, 142, 142));
    EXPECT_EQ(shot.pixelColor(2, 256), QColor(170, 170, 170));
    // Top right of the picture, the last texture byte in bottom-up order.
    EXPECT_EQ(shot.pixelColor(256, 1), QColor(113, 113, 113));
    Bytes bitmap = TestHeader();
    bitmap.insert(bitmap.end(), texture.begin(), texture.end());
    // The current image is the template header followed by the texture bytes unchanged.
    EXPECT_EQ(state.ImageBuffer, bitmap);
    // The scratch file used while opening is gone once the open finishes.
    EXPECT_FALSE(Exists(ScratchPath()));

    // Save as BMP over a longer file leaves exactly the bitmap.
    const std::string bmp = Put("plane.bmp", Bytes(100000, 'x'));
    prompter.Answer({bmp});
    ASSERT_TRUE(Choose("mBMPSave"));
    EXPECT_EQ(ReadFile(bmp), bitmap);
    EXPECT_EQ(state.TargetPath, bmp);

    // ... and back: Open BMP, then Save as Texture twice and Save as BMP;
    // the current image keeps its header throughout.
    prompter.Answer({bmp, folder / "back.r8", folder / "again.r8", folder / "again.bmp"});
    ASSERT_TRUE(Choose("mBMPopen"));
    EXPECT_EQ(state.ImageBuffer, bitmap);
    ASSERT_TRUE(Choose("mTexSave"));
    ASSERT_TRUE(Choose("mTexSave"));
    ASSERT_TRUE(Choose("mBMPSave"));
    EXPECT_EQ(ReadFile(folder / "back.r8"), texture);
    EXPECT_EQ(ReadFile(folder / "again.r8"), texture);
    EXPECT_EQ(ReadFile(folder / "again.bmp"), bitmap);
    // Saving sets only TargetPath, so the source stays the bitmap last opened.
    EXPECT_EQ(state.SourcePath, bmp);
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainWindowTest, SaveAsTextureDropsExactly1078Bytes)
{
    // A bitmap with a shorter header than the template's: its texture is
    // still everything after byte 1078, and a tiny image gives an empty file.
    QImage small(4, 4, QImage::Format_RGB888);
    // A 4 x 4 picture's whole file is at most 1078 bytes, asserted below.
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(QString::fromStdString(folder / "small.bmp")));
    const Bytes smallBmp = ReadFile(folder / "small.bmp");
    ASSERT_LE(smallBmp.size(), 1078u);
    // A 2000-pixel line makes a file longer than 1078 bytes, so the cut lands inside its pixel
    // data rather than at its own data offset.
    QImage line(2000, 1, QImage::Format_RGB888);
    line.fill(Qt::blue);
    ASSERT_TRUE(line.save(QString::fromStdString(folder / "line.bmp")));
    const Bytes lineBmp = ReadFile(folder / "line.bmp");

    // Consumed by open, save, open, save in that order.
    prompter.Answer({folder / "small.bmp", folder / "small.r8", folder / "line.bmp", folder / "line.r8"});
    Choose("mBMPopen");
    Choose("mTexSave");
    Choose("mBMPopen");
    Choose("mTexSave");
    EXPECT_TRUE(prompter.messages.empty());
    // All of the small file lies within the dropped 1078 bytes, so nothing is left to write.
    EXPECT_TRUE(ReadFile(folder / "small.r8").empty());
    EXPECT_EQ(ReadFile(folder / "line.r8"), Bytes(lineBmp.begin() + 1078, lineBmp.end()));
}

TEST_F(MainWindowTest, OpenTextureRefusesABitmapThatBeginsBM6)
{
    // Header bytes followed by 500 bytes of value 9.
    Bytes bm6 = TestHeader();
    bm6.insert(bm6.end(), 500, 9);
    const std::string path = Put("looks.bmp", bm6);
    // Right after start, and once a texture is shown.
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first" : "after a texture");
        // On the second pass a texture is already shown, so the refusal must also clear that view.
        if (!first)
            OpenTexture(Put("before.r8", TestTexture()));
        OpenTexture(path);
        ExpectOneMessage("Oops, that seems to be a BMP file...");
        // Though refused, the bytes become the current image, so the Save items are enabled.
        EXPECT_TRUE(SavesEnabled());
        EXPECT_EQ(form->StatusText().toStdString(), path);
        // The bytes are kept as read, without the template header put in front.
        EXPECT_EQ(state.ImageBuffer, bm6);
        EXPECT_TRUE(ViewEmpty()) << "the view showed a picture that Save would not write";
    }

    prompter.Answer({folder / "out.r8", folder / "out.bmp"});
    Choose("mTexSave");
    Choose("mBMPSave");
    // Save as Texture drops the header again, leaving the 500 trailing bytes; Save as BMP writes
    // the image exactly as read.
    EXPECT_EQ(ReadFile(folder / "out.r8"), Bytes(500, 9));
    EXPECT_EQ(ReadFile(folder / "out.bmp"), bm6);
}

TEST_F(MainWindowTest, OpenTextureTakesOtherBitmapsAsTextures)
{
    Bytes bitmap = TestHeader();
    // Changing the third byte means the file no longer begins "BM6", so it is read as a texture
    // and gains a header.
    bitmap[2] = 0x37;
    const std::string path = Put("other.bmp", bitmap);
    OpenTexture(path);
    Bytes expected = TestHeader();
    expected.insert(expected.end(), bitmap.begin(), bitmap.end());
    EXPECT_EQ(state.ImageBuffer, expected);
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainWindowTest, EmptyNamesChangeNothingElse)
{
    const std::string texture = Put("a.r8", TestTexture());
    OpenTexture(texture);
    const Bytes image = state.ImageBuffer;
    const qint64 view = ViewKey();

    // Four empty answers cancel each of the four commands in turn.
    prompter.Answer({"", "", "", ""});
    Choose("mTexOpen");
    EXPECT_EQ(state.SourcePath, "");
    EXPECT_EQ(form->StatusText().toStdString(), texture);  // Open Texture leaves the strip
    // Restored so that Open BMP's clearing of SourcePath is visible.
    state.SourcePath = texture;
    Choose("mBMPopen");
    EXPECT_EQ(state.SourcePath, "");
    EXPECT_EQ(form->StatusText(), "");  // Open BMP shows the empty name
    // Set so that the cancelled save's clearing of TargetPath shows.
    state.TargetPath = "old";
    Choose("mTexSave");
    EXPECT_EQ(state.TargetPath, "");
    Choose("mBMPSave");
    EXPECT_EQ(state.ImageBuffer, image);
    EXPECT_EQ(ViewKey(), view);
    EXPECT_TRUE(prompter.messages.empty());
    // The folder's entry count must stay at 2; a cancelled save that created a file would raise
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2) << "something was written";
}

// Open Texture's failures are reported and the program goes on; a failed
// read or decode changes neither the current image, nor the view, nor the
// Save items.
TEST_F(MainWindowTest, OpenTextureFailuresChangeNothing)
{
    // A folder given as the file makes the read fail with a directory error.
    std::filesystem::create_directory(folder / "a folder");
    struct Case {
        std::string path;
        QString message;
    };
    // An empty file reads without error but cannot be decoded.
    const std::string empty = Put("empty.r8", {});
    const auto reason = [](const std::string& path) {
        return QStringLiteral("Error 481: \"%1\" cannot be decoded as a picture: Unable to read image data")
            .arg(QString::fromStdString(path));
    };
    const Case cases[] = {
        {folder / "missing.r8", QStringLiteral("Error 2: Cannot read \"%1\": No such file or directory")
                                    .arg(QString::fromStdString(folder / "missing.r8"))},
        {folder / "a folder", QStringLiteral("Error 21: Cannot read \"%1\": Is a directory")
                                  .arg(QString::fromStdString(folder / "a folder"))},
        {empty, reason(empty)},
    };
    // Right after start, and again once a texture is shown.
    for (const bool first : {true, false}) {
        if (!first)
            OpenTexture(Put("good.r8", TestTexture()));
        // Snapshots taken after any good open, compared after each failure.
        const Bytes image = state.ImageBuffer;
        const qint64 view = ViewKey();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            OpenTexture(c.path);
            ASSERT_EQ(prompter.messages.size(), 1u);
            EXPECT_EQ(prompter.messages[0].text, c.message);
            EXPECT_EQ(prompter.messages[0].title, ErrorTitle);
            prompter.messages.clear();
            EXPECT_TRUE(form->isVisible());
            // A failed open still records the path and shows it in the status strip.
            EXPECT_EQ(state.SourcePath, c.path);
            EXPECT_EQ(form->StatusText().toStdString(), c.path);
            // Failures leave the Save items as they were: disabled at start, enabled once a
            // texture was shown.
            EXPECT_EQ(SavesEnabled(), !first);
            EXPECT_EQ(state.ImageBuffer, image);
            EXPECT_EQ(ViewKey(), view);
            EXPECT_FALSE(Exists(ScratchPath()));
        }
    }
}

TEST_F(MainWindowTest, CancellingOpenTextureAtStartLeavesTheSavesDisabled)
{
    // An empty answer stands for a cancelled dialog.
    prompter.Answer({""});
    ASSERT_TRUE(Choose("mTexOpen"));
    EXPECT_FALSE(SavesEnabled());
    EXPECT_EQ(form->StatusText(), "");
    EXPECT_EQ(state.SourcePath, "");
    EXPECT_TRUE(state.ImageBuffer.empty());
    EXPECT_TRUE(ViewEmpty());
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainWindowTest, OpenTextureOfTheWrongLengthShowsWhatThereIs)
{
    // No size test: the reader shows a short texture's rows and leaves the
    // rest in colour 0; a long texture's extra bytes are not shown.
    for (const std::size_t length : {100u, 70000u}) {
        // 100 bytes is shorter than a 256 x 256 texture and 70000 longer; both are accepted as
        // they are.
        OpenTexture(Put("odd.r8", Bytes(length, 1)));
        EXPECT_TRUE(prompter.messages.empty()) << length;
        EXPECT_EQ(form->View()->Picture().size(), QSize(256, 256));
        // The current image keeps every byte read, after the header.
        EXPECT_EQ(state.ImageBuffer.size(), HeaderSize + length);
    }
}

TEST_F(MainWindowTest, OpenBmpReportsItsOwnFailures)
{
    Bytes good = TestHeader();
    good.insert(good.end(), 65536, 3);
    Bytes huge = good;  // claims 100000 x 100000 pixels
    // Bytes 18 to 20 and 22 to 24 are the width and height fields of the bitmap info header.
    huge[18] = 0xA0, huge[19] = 0x86, huge[20] = 0x01;
    huge[22] = 0xA0, huge[23] = 0x86, huge[24] = 0x01;
    std::filesystem::create_directory(folder / "a folder");

    struct Case {
        std::string path;
        QString message;
        // Readable cases put the file's bytes in the current image even when it is not a valid
        // bitmap.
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
    // Opened before each case, so the view shows a picture and the current image is this file.
    const std::string shown = Put("good.bmp", good);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Two answers: the good bitmap, then the case's file.
        prompter.Answer({shown, c.path});
        Choose("mBMPopen");
        // The view must hold a picture first, so that an emptied view below means the case cleared
        // it.
        ASSERT_FALSE(ViewEmpty());
        Choose("mBMPopen");
        ExpectOneMessage(c.message);
        EXPECT_EQ(state.SourcePath, c.path);
        EXPECT_EQ(form->StatusText().toStdString(), c.path);
        // Unreadable files leave the good image; readable ones replace it even when refused.
        EXPECT_EQ(state.ImageBuffer, c.readable ? ReadFile(c.path) : good);
        EXPECT_TRUE(SavesEnabled());
        // Bytes kept but not shown leave the view empty, so that it never
        // shows what Save would not write; a file not read changes nothing.
        EXPECT_EQ(ViewEmpty(), c.readable);
    }
}

TEST_F(MainWindowTest, OpenBmpGivesAShortPaletteAFullColourTable)
{
    // An 8-bit picture with two palette entries whose pixels are all 255:
    // painting it must not read past the palette.
    Bytes bmp = TestHeader();
    // Bytes 46 and 47 hold the low half of the colours-used count; 2 makes the palette two entries
    // long.
    bmp[46] = 2;  // colours used
    bmp[47] = 0;
    bmp.insert(bmp.end(), 65536, 255);
    prompter.Answer({Put("two.bmp", bmp)});
    Choose("mBMPopen");
    EXPECT_TRUE(prompter.messages.empty());
    const QImage& picture = form->View()->Picture();
    ASSERT_EQ(picture.format(), QImage::Format_Indexed8);
    EXPECT_EQ(picture.colorCount(), 256);
    // Index 255 lies past the two given entries, so it takes a padded colour table entry, which
    // reads as black.
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
    form->View()->grab();  // paints it
}

TEST_F(MainWindowTest, SaveFailuresKeepTheOldFileAndTheProgram)
{
    OpenTexture(Put("a.r8", TestTexture()));
    // Writes to /dev/full fail with no space left, for both save commands.
    prompter.Answer({"/dev/full", "/dev/full"});
    Choose("mTexSave");
    ExpectFailureMessage(ENOSPC, "Cannot write", "/dev/full");
    Choose("mBMPSave");
    ExpectFailureMessage(ENOSPC, "Cannot write", "/dev/full");
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(SavesEnabled());
}

TEST_F(MainWindowTest, AFileTooLargeForTheMemoryLeftIsReported)
{
    // The memory cap cannot work under a sanitizer, so the test is skipped there.
    if (!MemoryCap::Possible())
        GTEST_SKIP() << "a sanitizer's runtime cannot run with its memory capped";
    OpenTexture(Put("a.r8", TestTexture()));
    const Bytes image = state.ImageBuffer;
    const std::string big = Put("big.r8", {});
    // 200 << 20 is 200 MiB, far more than the 64 MiB cap below.
    std::filesystem::resize_file(big, 200 << 20);
    {
        // The cap is scoped to this open only, so the checks after it run without it.
        const MemoryCap cap(64 << 20);
        OpenTexture(big);
    }
    ExpectOneMessage("Error 12: Not enough memory for the whole file");
    // The image opened before is kept when the big file cannot be read whole.
    EXPECT_EQ(state.ImageBuffer, image);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, PermissionFailuresAreReportedAndLoseNothing)
{
    // The permission checks below are skipped here when RerunUnprivileged returns true.
    if (RerunUnprivileged())
        return;
    // A texture the user may not read.
    const std::string secret = Put("secret.r8", TestTexture());
    // Write-only for the owner, so opening it for reading fails with a permission error.
    std::filesystem::permissions(secret, std::filesystem::perms::owner_write);
    OpenTexture(secret);
    ExpectFailureMessage(EACCES, "Cannot read", secret);
    // It was the first open, so there is still no image and no Save.
    EXPECT_TRUE(state.ImageBuffer.empty());
    EXPECT_FALSE(SavesEnabled());

    // A read-only file in a writable folder, and a file in a folder the
    // user may not write: both refused, both kept.
    OpenTexture(Put("a.r8", TestTexture()));
    std::filesystem::create_directory(folder / "locked");
    const std::string locked = folder / "locked/old.bmp";
    WriteFile(locked, Bytes(10, 'o'));
    // Read and search only: files in the folder can be read but not created or replaced.
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string readOnly = Put("read-only.bmp", Bytes(10, 'r'));
    // The file itself is read-only in a writable folder.
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
    for (const std::string& target : {locked, readOnly}) {
        prompter.Answer({target});
        Choose("mBMPSave");
        ExpectFailureMessage(EACCES, "Cannot write", target);
    }
    // Both targets keep their old bytes after the refused saves.
    EXPECT_EQ(ReadFile(locked), Bytes(10, 'o'));
    EXPECT_EQ(ReadFile(readOnly), Bytes(10, 'r'));
}

TEST_F(MainWindowTest, ALinkPlantedAtTheScratchNameIsNotFollowed)
{
    const std::string victim = Put("victim", Bytes(10, 'v'));
    // A symlink at the scratch name, made before the open that uses that name.
    std::filesystem::create_symlink(victim, ScratchPath());
    OpenTexture(Put("a.r8", TestTexture()));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(ReadFile(victim), Bytes(10, 'v'));
    // The link itself is gone, and the victim's bytes are unchanged above.
    EXPECT_FALSE(Exists(ScratchPath())) << "the planted link is removed, not followed";
    // The open still succeeds and shows the texture.
    EXPECT_FALSE(ViewEmpty());
}

TEST_F(MainWindowTest, QuitRemovesALeftoverScratchFileAndClosesEverything)
{
    // A scratch file left over before the window quits.
    WriteFile(ScratchPath(), Bytes(10, 's'));
    // No answers queued: About opens no file dialog.
    prompter.Answer({});
    Choose("mAbout");
    ASSERT_NE(form->About(), nullptr);
    Choose("mquit");
    EXPECT_FALSE(Exists(ScratchPath()));
    EXPECT_FALSE(form->isVisible());
    // Runs the event loop once, then the deferred deletions, so windows closed with deleteLater
    // are destroyed.
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // About() is null after those deletions, so Quit also closed the About window.
    EXPECT_EQ(form->About(), nullptr);
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainWindowTest, QuitThatCannotCleanUpSaysWhyOnceAndCloses)
{
    // A folder at the scratch name cannot be removed as a file, so cleanup fails with EISDIR.
    std::filesystem::create_directory(ScratchPath());
    Choose("mquit");
    ExpectFailureMessage(EISDIR, "Cannot remove", ScratchPath());
    // Quit still closes the window after reporting once.
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindowTest, TheStatusStripKeepsTheFileNameOfALongPath)
{
    // A 120-character folder name makes the path far wider than the strip.
    std::filesystem::create_directories(folder / std::string(120, 'f'));
    const std::string path = Put(std::string(120, 'f') + "/aircraft-with-a-long-name.0af", TestTexture());
    OpenTexture(path);
    auto* strip = form->findChild<ElidedLabel*>("StatusBar1Text");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->FullText().toStdString(), path);
    // The tooltip carries the full path, whatever the strip shows.
    EXPECT_EQ(strip->toolTip().toStdString(), path);
    // As much of the path's end as Liberation Sans at 8.25 points fits in.
    EXPECT_EQ(strip->text(), u'…' + QString(39, u'f') + "/aircraft-with-a-long-name.0af");
    // The elided text must still fit the label's contents width.
    EXPECT_LE(strip->fontMetrics().horizontalAdvance(strip->text()), strip->contentsRect().width());
    // The label lies 2 pixels into the status bar and indents its text 3
    // more; the ellipsis starts a pixel into its own width.
    const QImage shot = form->statusBar()->grab().toImage();
    // Scans columns left to right for the first dark pixel; the break ends one column and the
    // outer test stops the scan.
    int firstInk = -1;
    for (int x = 0; x < shot.width() && firstInk < 0; ++x)
        for (int y = 0; y < shot.height(); ++y)
            if (qGray(shot.pixel(x, y)) < 128) {
                firstInk = x;
                break;
            }
    EXPECT_EQ(strip->geometry(), QRect(2, 3, 272, 12));
    // 2 for the label's x, 3 for the text indent, 1 into the ellipsis's own width: column 6.
    EXPECT_EQ(firstInk, 2 + 3 + 1);
}

// Every one-line label of the three windows, with its real text (a long
// aircraft name in the gallery): the text fits its label, or the label
// elides it and keeps its end.
TEST_F(MainWindowTest, EveryOneLineLabelFitsOrKeepsItsEnd)
{
    std::filesystem::create_directory(folder / "planes");
    const std::string base = folder / "planes/a-very-long-aircraft-name-indeed";
    // One texture per gallery slot, each named from the long base name plus that slot's suffix.
    for (int slot = 0; slot < Form3::SlotCount; ++slot)
        WriteFile(base + SlotSuffix(slot), TestTexture());
    // Answer for the aircraft dialog, one file of the set just written.
    prompter.Answer({base + ".0af"});
    Choose("mAirShow");
    Choose("mAbout");
    ASSERT_NE(form->Gallery(), nullptr);
    ASSERT_NE(form->About(), nullptr);

    std::vector<QLabel*> labels;
    // Every About label with each of these names, in case a name is shared.
    for (const char* name : {"Label1", "Label3", "Label4"})
        for (QLabel* label : form->About()->findChildren<QLabel*>(name))
            labels.push_back(label);
    for (int slot = 0; slot < Form3::SlotCount; ++slot)
        labels.push_back(form->Gallery()->Caption(slot));
    for (QLabel* label : labels) {
        SCOPED_TRACE(label->objectName().toStdString() + " " + label->text().toStdString());
        // Whatever the text is, elided or not, it must fit within the label's contents rectangle.
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->contentsRect().width());
        if (auto* elided = qobject_cast<ElidedLabel*>(label)) {
            EXPECT_EQ(elided->toolTip(), elided->FullText());
            // The last four characters of the full text survive eliding.
            EXPECT_TRUE(elided->text().endsWith(elided->FullText().right(4)));
        }
    }
    // Without this the test could pass with no label elided at all.
    EXPECT_NE(form->Gallery()->Caption(0)->text(), form->Gallery()->Caption(0)->FullText()) << "nothing was elided";
}

}  // namespace

// The main window through its real menus and keys: Open Texture, Open BMP,
// the Save commands, Quit, and what every kind of bad input gets.
#include <algorithm>
#include <cerrno>
#include <optional>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include "BitmapWriter.h"
#include "GuiTestSupport.h"
#include "PaintedBitmaps.h"
#include "about/Form2.h"
#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "core/FileHandle.h"
#include "core/History.h"
#include "gallery/Form3.h"
#include "history/HistoryWindow.h"
#include "mainwindow/TemplateDialog.h"
#include "widgets/ElidedLabel.h"
#include "mainwindow/Form1.h"
#include "widgets/PictureBox.h"
#include "picture/Pictures.h"
#include "picture/SaveAsTexture.h"
#include "picture/TextureAssessment.h"
#include "picture/TextureMaking.h"
#include "textureview/TextureView.h"
#include "tools/BitmapHeader.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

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
    void ExpectOneMessage(const QString& text, const QString& title = ErrorTitle)
    {
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].text, text);
        EXPECT_EQ(prompter.messages[0].title, title);
        prompter.messages.clear();
    }
    // "Error N: <action> "<path>": <the system's text>", as a command's
    // failure is reported.
    void ExpectFailureMessage(int number, const std::string& action, const std::string& path)
    {
        ExpectOneMessage(QStringLiteral("Error %1: %2 \"%3\": %4")
                             .arg(number)
                             .arg(QString::fromStdString(action), QString::fromStdString(path),
                                  QString::fromLocal8Bit(std::strerror(number))));
    }
};

TEST_F(MainWindowTest, StartsAsDesigned)
{
    EXPECT_EQ(form->windowTitle(), "Pelvane 0.1");
    EXPECT_EQ(form->windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {64, 64}}));
    // A fixed window with a caption and a close box, no minimise or maximise.
    EXPECT_EQ(form->windowFlags(), Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                                       | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The client area at (1440, 1875) twips, 4110 x 4575, with the 18-pixel
    // menu bar above it.
    EXPECT_EQ(form->menuBar()->height(), 18);
    EXPECT_EQ(form->geometry(), QRect(96, 125 - 18, 274, 305 + 18));
    for (QWidget* widget : std::initializer_list<QWidget*>{form.get(), form->findChild<QMenu*>("mfile"),
                                                           form->findChild<QMenu*>("mAir"), form->findChild<QMenu*>("mHelp")}) {
        EXPECT_EQ(widget->font().family(), "MS Sans Serif") << widget->objectName().toStdString();
        EXPECT_EQ(widget->font().pointSizeF(), 8.25);
        EXPECT_EQ(QFontInfo(widget->font()).family(), "Liberation Sans");
    }
    EXPECT_EQ(form->centralWidget()->size(), QSize(274, 305 - 17));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->View()->geometry(), QRect(8, 8, 257, 265));
    EXPECT_TRUE(ViewEmpty());
    EXPECT_EQ(form->statusBar()->objectName(), "StatusBar1");
    EXPECT_EQ(form->statusBar()->height(), 17);
    EXPECT_EQ(form->StatusText(), "");
    EXPECT_FALSE(SavesEnabled());

    // The menus, item by item: object name, caption ("-" a separator) less
    // its Alt key's mark, and shortcut. The first release's three keep their
    // items and order; Tools comes before Help.
    const std::vector<std::pair<QString, QStringList>> menus = {
        {"mfile File",
         {"mTexOpen Open Texture Ctrl+O", "mBMPopen Open BMP Ctrl+B", "mSep1 -", "mTexSave Save as Texture Ctrl+S",
          "mBMPSave Save as BMP Ctrl+Shift+S", "mSep2 -", "mquit Quit Ctrl+Q"}},
        {"mAir Aircraft", {"mAirShow Show aircraft textures Ctrl+G"}},
        {"mTools Tools",
         {"mEdit Edit in Paint Program Ctrl+E", "mEditAircraft Edit Aircraft in Paint Program", "mStopEdit Stop Editing",
          QString::fromUtf8("mEdits Edits…"),
          "mRecent Open Recent", "mSep3 -",
          "mTexView Texture View Ctrl+T", QString::fromUtf8("mPalExport Export Palette…"),
          QString::fromUtf8("mHeaderTemplate Header Template…"), QString::fromUtf8("mHistory Texture History…"), "mSep4 -",
          QString::fromUtf8("mPrefs Preferences…")}},
        {"mHelp Help", {"mAbout About... F1"}},
    };
    const QList<QAction*> bar = form->menuBar()->actions();
    ASSERT_EQ(bar.size(), 4);
    for (std::size_t m = 0; m < menus.size(); ++m) {
        QMenu* menu = bar[static_cast<qsizetype>(m)]->menu();
        EXPECT_EQ(menu->objectName() + " " + WithoutMnemonic(menu->title()), menus[m].first);
        QStringList items;
        for (QAction* action : menu->actions())
            items << (action->objectName() + " " + (action->isSeparator() ? "-" : WithoutMnemonic(action->text())) + " "
                      + action->shortcut().toString())
                         .trimmed();
        EXPECT_EQ(items, menus[m].second);
    }
    EXPECT_FALSE(Action("mEdit")->isEnabled());
    EXPECT_FALSE(Action("mEditAircraft")->isEnabled());
    EXPECT_FALSE(Action("mStopEdit")->isEnabled());
}

// Each menu has an Alt key of its own on the bar, and each item a key of
// its own within its menu.
TEST_F(MainWindowTest, EveryMenuAndItemHasAKeyOfItsOwn)
{
    QStringList menuKeys;
    for (QAction* menuAction : form->menuBar()->actions()) {
        const QString menuKey = Mnemonic(menuAction->text());
        EXPECT_FALSE(menuKey.isEmpty()) << menuAction->text().toStdString();
        EXPECT_FALSE(menuKeys.contains(menuKey)) << menuAction->text().toStdString();
        menuKeys << menuKey;
        QStringList itemKeys;
        for (QAction* item : menuAction->menu()->actions()) {
            if (item->isSeparator())
                continue;
            const QString key = Mnemonic(item->text());
            EXPECT_FALSE(key.isEmpty()) << item->text().toStdString();
            EXPECT_FALSE(itemKeys.contains(key)) << item->text().toStdString();
            itemKeys << key;
        }
    }
}

// The menus from the keyboard, with real key presses: Alt and a menu's key
// opens it, F10 opens File, and an item's key chooses it, also each of
// Tools' items.
TEST_F(MainWindowTest, MenusOpenAndChooseFromTheKeyboard)
{
    const auto open = [this](Qt::Key key, Qt::KeyboardModifiers modifiers, const char* name) -> QMenu* {
        auto* menu = form->findChild<QMenu*>(QString::fromLatin1(name));
        Press(form.get(), key, modifiers);
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << name << " did not open";
        return menu;
    };
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(config / "settings"));
    QMenu* file = open(Qt::Key_F10, Qt::NoModifier, "mfile");
    QTest::keyClick(file, Qt::Key_Escape);
    EXPECT_FALSE(file->isVisible());

    // Alt+F, O: Open Texture, whose dialog opens.
    prompter.Answer({""});
    QTest::keyClick(open(Qt::Key_F, Qt::AltModifier, "mfile"), Qt::Key_O);
    EXPECT_FALSE(file->isVisible());
    ASSERT_EQ(prompter.requests.size(), 1u);
    EXPECT_EQ(prompter.requests[0].title, "Select Source");

    // Alt+A, S: Show aircraft textures.
    prompter.Answer({""});
    QTest::keyClick(open(Qt::Key_A, Qt::AltModifier, "mAir"), Qt::Key_S);
    ASSERT_EQ(prompter.requests.size(), 2u);
    EXPECT_EQ(prompter.requests[1].dialog, "CommonDialog1");

    // Tools: Export Palette, Preferences, Texture View, Open Recent.
    prompter.Answer({""});
    QTest::keyClick(open(Qt::Key_T, Qt::AltModifier, "mTools"), Qt::Key_L);
    ASSERT_EQ(prompter.requests.size(), 3u);
    EXPECT_EQ(prompter.requests[2].title, "Export Palette");

    prompter.textAnswers = {std::nullopt};
    QTest::keyClick(open(Qt::Key_T, Qt::AltModifier, "mTools"), Qt::Key_P);
    ASSERT_EQ(prompter.textQuestions.size(), 1u);
    EXPECT_EQ(prompter.textQuestions[0].title, "Preferences");

    QTest::keyClick(open(Qt::Key_T, Qt::AltModifier, "mTools"), Qt::Key_V);
    ASSERT_NE(form->TextureWindow(), nullptr);
    form->TextureWindow()->close();

    QMenu* tools = open(Qt::Key_T, Qt::AltModifier, "mTools");
    auto* recent = form->findChild<QMenu*>("mRecentFiles");
    QTest::keyClick(tools, Qt::Key_R);
    EXPECT_TRUE(QTest::qWaitFor([recent] { return recent->isVisible(); })) << "Open Recent did not open";
    QTest::keyClick(recent, Qt::Key_Escape);
    QTest::keyClick(tools, Qt::Key_Escape);

    // Alt+H, A: the About box.
    QTest::keyClick(open(Qt::Key_H, Qt::AltModifier, "mHelp"), Qt::Key_A);
    ASSERT_NE(form->About(), nullptr);
    form->About()->close();
    EXPECT_TRUE(prompter.messages.empty());
}

// Every shortcut through a real key press on the window.
TEST_F(MainWindowTest, ShortcutsRunTheirCommands)
{
    // Keys go to the active window. (Offscreen, a menu opened with the
    // mouse stays the active window once closed: this test uses no menu.)
    const auto press = [this](QKeyCombination key) {
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), key.key(), key.keyboardModifiers());
        QApplication::processEvents();
    };
    struct Case {
        QKeyCombination key;
        const char* title;
        const char* filter;
    };
    const Case dialogs[] = {
        {Qt::CTRL | Qt::Key_O, "Select Source",
         "All files(*.*) |*.*|Texture files (*.r8) |*.r8|Aircraft Texture Files (*.*af) |*.*af"},
        {Qt::CTRL | Qt::Key_B, "Select Source", "Bitmap files (*.bmp) |*.bmp"},
        {Qt::CTRL | Qt::Key_G, "Select Source", "Aircraft Texture Files (*.*af) |*.*af"},
        {Qt::CTRL | Qt::Key_S, "Save as", "All files(*.*) |*.*|Texture files (*.r8) |*.r8"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_S, "Save as", "All files(*.*) |*.*|Bitmap files (*.bmp) |*.bmp"},
    };
    // The saves ask nothing until something is open.
    press(Qt::CTRL | Qt::Key_S);
    EXPECT_TRUE(prompter.requests.empty());
    form->OpenFile(Put("demo.0af", TestTexture()));
    for (const Case& c : dialogs) {
        SCOPED_TRACE(c.filter);
        prompter.requests.clear();
        prompter.Answer({""});
        press(c.key);
        ASSERT_EQ(prompter.requests.size(), 1u);
        EXPECT_EQ(prompter.requests[0].title, c.title);
        EXPECT_EQ(prompter.requests[0].filter, c.filter);
    }

    preferences.SetPaintProgram(QStringLiteral("true"));
    press(Qt::CTRL | Qt::Key_E);
    EXPECT_EQ(form->StatusText().toStdString(), "Editing " + folder / "demo.0af.bmp");
    press(Qt::Key_F1);
    ASSERT_NE(form->About(), nullptr);
    EXPECT_TRUE(form->About()->isVisible());
    form->About()->close();
    // An edit goes on: Quit asks first.
    prompter.buttonAnswers = {"Quit"};
    press(Qt::CTRL | Qt::Key_Q);
    EXPECT_FALSE(form->isVisible());
}

// What a screen reader is told, read from the accessibility tree of every
// window open: each widget that takes the focus or a click has a name, and
// the pictures, the palette and the canvas, which have no text of their
// own, a name and a description.
TEST_F(MainWindowTest, EveryWidgetToReachHasAnAccessibleName)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(config / "settings"));
    std::filesystem::create_directory(folder / "planes");
    for (int slot = 0; slot < 3; ++slot)
        WriteFile(folder / ("planes/plane" + SlotSuffix(slot)), TestTexture());
    OpenTexture(folder / "planes/plane.0af");
    prompter.Answer({folder / "planes/plane.0af"});
    ASSERT_TRUE(Choose("mAirShow"));
    ASSERT_TRUE(Choose("mAbout"));
    ASSERT_TRUE(Choose("mTexView"));
    ASSERT_TRUE(form->Gallery() && form->About() && form->TextureWindow());

    QStringList walked;
    int pictures = 0;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        ASSERT_NE(node, nullptr);
        auto* widget = qobject_cast<QWidget*>(node->object());
        if (widget && !widget->isVisible())
            return;
        const QString name = node->text(QAccessible::Name);
        const QString what = node->object() ? node->object()->objectName() + " (" + node->object()->metaObject()->className() + ")" : QString("?");
        walked << what;
        const bool focusable = widget && widget->focusPolicy() != Qt::NoFocus;
        const bool pressable = node->actionInterface() && !node->actionInterface()->actionNames().isEmpty();
        const bool picture = widget && (qobject_cast<PictureBox*>(widget) || widget->objectName() == "Canvas"
                                        || widget->objectName() == "Swatches");
        if (focusable || pressable || picture) {
            EXPECT_FALSE(name.trimmed().isEmpty()) << what.toStdString() << " has no name";
        }
        if (picture) {
            ++pictures;
            EXPECT_FALSE(node->text(QAccessible::Description).isEmpty()) << what.toStdString() << " has no description";
        }
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            walk(QAccessible::queryAccessibleInterface(window));
    // The main window's view, ten gallery slots, the canvas and the swatches.
    EXPECT_EQ(pictures, 1 + Form3::SlotCount + 2) << walked.join(", ").toStdString();
    EXPECT_EQ(form->Gallery()->Picture(1)->accessibleName(), "plane.1af");
    EXPECT_EQ(form->Gallery()->Picture(3)->accessibleName(), "Slot 4, empty");
    form->TextureWindow()->close();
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
    // The open dialog keeps the last choice of each kind of file for its
    // next use (a texture's name is never proposed for a bitmap); the save
    // dialog proposes names made from the file opened, in its folder while
    // it has used none of its own.
    EXPECT_TRUE(prompter.requests[0].fileName.isEmpty());
    EXPECT_EQ(prompter.requests[1].folder.toStdString(), folder.path());
    EXPECT_EQ(prompter.requests[1].fileName, "");
    EXPECT_EQ(prompter.requests[2].folder.toStdString(), folder.path());
    EXPECT_EQ(prompter.requests[2].fileName, "a.r8");
    // A cancel forgets nothing.
    EXPECT_EQ(prompter.requests[3].folder.toStdString(), folder.path());
    EXPECT_EQ(prompter.requests[3].fileName, "a.r8.bmp");
    EXPECT_EQ(prompter.requests[4].folder.toStdString(), folder.path());
    EXPECT_EQ(prompter.requests[4].fileName, "a.r8");
}

// A picture larger than the view is cut at the view's frame: the view
// stays inside the window with the margin it was designed with, and its
// black border is drawn whole, over the picture.
TEST_F(MainWindowTest, ALargePictureIsCutAtTheViewsFrame)
{
    const Picture large(512, Bytes(600, 200));
    prompter.Answer({Put("large.bmp", Bitmap(LayoutOf(40), large))});
    ASSERT_TRUE(Choose("mBMPopen"));
    ASSERT_EQ(form->View()->Picture().size(), QSize(600, 512));
    const QRect room = form->centralWidget()->rect();
    EXPECT_EQ(form->View()->geometry(), QRect(8, 8, room.width() - 16, room.height() - 16));
    const QImage shot = form->View()->grab().toImage();
    const QColor inside = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    EXPECT_NE(inside, QColor(0, 0, 0));
    for (const QPoint corner : {QPoint(0, 0), QPoint(shot.width() - 1, shot.height() - 1),
                                QPoint(shot.width() - 1, shot.height() / 2), QPoint(shot.width() / 2, shot.height() - 1)})
        EXPECT_EQ(shot.pixelColor(corner), QColor(0, 0, 0)) << corner.x() << ", " << corner.y();
    EXPECT_EQ(shot.pixelColor(shot.width() - 2, shot.height() - 2), inside);

    // A picture of the view's size takes its own size again.
    prompter.Answer({Put("small.bmp", Bitmap(LayoutOf(40), Picture(16, Bytes(24, 200))))});
    ASSERT_TRUE(Choose("mBMPopen"));
    EXPECT_EQ(form->View()->geometry(), QRect(8, 8, 26, 18));
}

TEST_F(MainWindowTest, TextureToBitmapAndBackByteForByte)
{
    const Bytes texture = TestTexture(5);
    const std::string source = Put("plane.r8", texture);
    OpenTexture(source);

    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(CurrentPath(), source);
    EXPECT_EQ(form->StatusText().toStdString(), source);
    EXPECT_TRUE(SavesEnabled());
    EXPECT_EQ(form->View()->Picture().size(), QSize(256, 256));
    EXPECT_EQ(form->View()->size(), QSize(258, 258));  // the picture and its border
    // Painted inside a black one-pixel border, top row first: the first
    // texture byte, 5, is the bottom left pixel; grey shades 5, 6 and 4.
    const QImage shot = form->View()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(258, 258));
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(shot.pixelColor(257, 257), QColor(0, 0, 0));
    EXPECT_EQ(shot.pixelColor(1, 256), QColor(142, 142, 142));
    EXPECT_EQ(shot.pixelColor(2, 256), QColor(170, 170, 170));
    EXPECT_EQ(shot.pixelColor(256, 1), QColor(113, 113, 113));
    Bytes bitmap = TestHeader();
    bitmap.insert(bitmap.end(), texture.begin(), texture.end());
    EXPECT_EQ(CurrentImage(), bitmap);
    EXPECT_TRUE(ScratchFolderEmpty());

    // Save as BMP over a longer file leaves exactly the bitmap.
    const std::string bmp = Put("plane.bmp", Bytes(100000, 'x'));
    prompter.Answer({bmp});
    ASSERT_TRUE(Choose("mBMPSave"));
    EXPECT_EQ(ReadFile(bmp), bitmap);

    // ... and back: Open BMP, then Save as Texture twice and Save as BMP;
    // the current image keeps its header throughout, and after Save as
    // Texture is the texture written.
    prompter.Answer({bmp, folder / "back.r8", folder / "again.r8", folder / "again.bmp"});
    ASSERT_TRUE(Choose("mBMPopen"));
    EXPECT_EQ(CurrentImage(), bitmap);
    ASSERT_TRUE(Choose("mTexSave"));
    ASSERT_TRUE(Choose("mTexSave"));
    ASSERT_TRUE(Choose("mBMPSave"));
    EXPECT_EQ(ReadFile(folder / "back.r8"), texture);
    EXPECT_EQ(ReadFile(folder / "again.r8"), texture);
    EXPECT_EQ(ReadFile(folder / "again.bmp"), bitmap);
    EXPECT_EQ(CurrentPath(), folder / "again.r8");
    EXPECT_TRUE(prompter.messages.empty());
}

// ---- Save as Texture of what paint programs write ----

// What each kind of picture gives is Save as Texture's own test (in
// picture_test); here the window asks its question, writes the texture,
// and tells what it did.
TEST_F(MainWindowTest, SaveAsTextureAsksWritesAndTells)
{
    const PaintedBitmaps painted;
    const Bytes texture = Texture(painted.picture);
    // Every number 256 times, in the template's palette but for one entry,
    // a shade off another one.
    Picture everyNumber(256, Bytes(256));
    for (std::size_t y = 0; y < 256; ++y)
        for (std::size_t x = 0; x < 256; ++x)
            everyNumber[y][x] = static_cast<unsigned char>(x + y);
    const unsigned char foreign = tools::RampIndex(2, 5), near = tools::RampIndex(1, 5);
    BitmapLayout foreignLayout;
    foreignLayout.palette = painted.palette;
    foreignLayout.palette[foreign] = painted.palette[near];
    foreignLayout.palette[foreign].blue ^= 1;
    BitmapLayout whole;
    whole.palette = painted.palette;
    // The top half of its rows cut off: they are colour 0.
    const Bytes cut = Cut(Bitmap(whole, painted.picture), HeaderSize + 128 * 256);
    Bytes cutTexture = texture;
    std::fill(cutTexture.begin() + 128 * 256, cutTexture.end(), 0);
    Bytes oddTexture = texture;
    oddTexture[255 * 256] = 0;  // the top left pixel: black is nearest, and 0 the lowest black
    const Bytes oneOdd = painted.TrueColour(24, {{0, 0, Colour{1, 2, 3}}});

    const std::string lacks = " of the 65,536 pixels have colours that the header template's palette lacks.";
    const QString saved = QStringLiteral("The texture was saved. ");
    const std::string cutSays =
        "The bitmap's pixels are not all in its file (its pixels end after 32768 of the 65536 bytes its size needs);";
    struct Case {
        const char* name;
        Bytes file;
        std::string summary;  // the question's; none when no question is asked
        std::vector<TextureAnswer> answers;
        std::optional<TextureAnswer> answer;  // none: Enter
        std::optional<Bytes> texture;         // none: nothing is written
        QString message;                      // after the save
    };
    const Case cases[] = {
        {"24-bit in the template's colours", painted.TrueColour(24), {}, {}, {}, texture, {}},
        // Perhaps still being saved: taken only with Save Anyway.
        {"truncated, Enter", cut, cutSays + " it may still be being saved.",
         {TextureAnswer::Cancel, TextureAnswer::AcceptDamaged}, std::nullopt, std::nullopt,
         QString::fromStdString(cutSays + " it may still be being saved. Nothing was saved.")},
        {"truncated, save anyway", cut, cutSays + " it may still be being saved.",
         {TextureAnswer::Cancel, TextureAnswer::AcceptDamaged}, TextureAnswer::AcceptDamaged, cutTexture,
         saved + "The bitmap's pixels are not all in its file (its pixels end after 32768 of the 65536 bytes its "
                 "size needs); the missing ones are colour 0."},
        {"a colour the palette lacks, Enter", oneOdd, "1" + lacks,
         {TextureAnswer::MatchColours, TextureAnswer::MatchAndDither, TextureAnswer::Cancel}, std::nullopt, oddTexture,
         saved + "1 of its 65,536 pixels had colours that the header template's palette lacks; each took the nearest "
                 "colour the palette has."},
        {"a foreign palette entry, keep numbers", Bitmap(foreignLayout, everyNumber), "256" + lacks,
         {TextureAnswer::MatchColours, TextureAnswer::MatchAndDither, TextureAnswer::KeepNumbers,
          TextureAnswer::Cancel},
         TextureAnswer::KeepNumbers, Texture(everyNumber),
         saved + "256 of its 65,536 pixels show another colour in the header template's palette; each kept its "
                 "number."},
        {"a foreign palette entry, cancel", Bitmap(foreignLayout, everyNumber), "256" + lacks,
         {TextureAnswer::MatchColours, TextureAnswer::MatchAndDither, TextureAnswer::KeepNumbers,
          TextureAnswer::Cancel},
         TextureAnswer::Cancel, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = Put("out.r8", Bytes(5, 'o'));
        prompter.Answer({Put("painted.bmp", c.file), out});
        if (!c.summary.empty())
            prompter.textureAnswers.push_back(c.answer);
        Choose("mBMPopen");
        ASSERT_FALSE(ViewEmpty()) << "Open BMP could not show it";
        Choose("mTexSave");
        if (c.summary.empty()) {
            EXPECT_TRUE(prompter.textureQuestions.empty());
        } else {
            ASSERT_EQ(prompter.textureQuestions.size(), 1u);
            EXPECT_EQ(prompter.textureQuestions[0].question.summary, c.summary);
            EXPECT_EQ(prompter.textureQuestions[0].title, "Save as Texture");
            EXPECT_EQ(prompter.textureQuestions[0].question.answers, c.answers);
        }
        prompter.textureQuestions.clear();
        EXPECT_EQ(ReadFile(out), c.texture.value_or(Bytes(5, 'o')));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompter.messages.empty());
        } else {
            ASSERT_EQ(prompter.messages.size(), 1u);
            EXPECT_EQ(prompter.messages[0].text, c.message);
            EXPECT_EQ(prompter.messages[0].title, "Save as Texture");
        }
        prompter.messages.clear();
        // The texture written is on show; nothing written changes nothing.
        if (c.texture) {
            EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), *c.texture));
            EXPECT_EQ(CurrentPath(), out);
        } else {
            EXPECT_EQ(CurrentImage(), c.file) << "the current image changed";
        }
    }
    // Saved over a texture, the template's duplicate colours (its blacks, and
    // some shades the ramps share) keep its numbers.
    const std::string counting = Put("counting.r8", TestTexture());
    prompter.Answer({Put("counting.bmp", TrueColourOf(TestTexture())), counting});
    Choose("mBMPopen");
    Choose("mTexSave");
    EXPECT_EQ(ReadFile(counting), TestTexture());
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
              saved + "5,888 of its 65,536 pixels have a colour that the header template's palette holds at several "
                      "numbers; each kept the number the texture it replaces had there where that number has its "
                      "colour, and took the first number of its colour elsewhere.");
}

// Damaged and RLE bitmaps, each shown, saved as a texture with Save
// Anyway where its pixels are not all there, and opened as a texture, right after other pictures were
// shown: the same pixels and bytes whatever those were. script/memcheck
// runs this under valgrind, which sees any pixel taken from memory that
// was never written.
TEST_F(MainWindowTest, DamagedBitmapsGiveTheSamePixelsWhateverCameBefore)
{
    const PaintedBitmaps painted;
    BitmapLayout layout;
    layout.palette = painted.palette;
    const Bytes whole = Bitmap(layout, painted.picture);
    BitmapLayout rle8 = layout;
    rle8.compression = BiRle8;
    rle8.width = rle8.height = 256;
    BitmapLayout rle4 = rle8;
    rle4.compression = BiRle4;
    rle4.bitsPerPixel = 4;
    rle4.palette.resize(16);
    const Bytes deep = painted.TrueColour(24);
    const std::pair<const char*, Bytes> corpus[] = {
        {"one row", Cut(whole, HeaderSize + 256)},
        {"half a row", Cut(whole, HeaderSize + 128)},
        {"half the rows", Cut(whole, HeaderSize + 128 * 256)},
        {"24-bit, one row", Cut(deep, 54 + 3 * 256)},
        {"RLE8, only an end mark", BitmapFile(rle8, {0, 1})},
        {"RLE8, a delta and an early end", BitmapFile(rle8, {0, 2, 5, 9, 3, 15, 0, 1})},
        {"RLE8 without an end", BitmapFile(rle8, {4, 7, 0, 0, 2, 9})},
        {"RLE8 running astray", BitmapFile(rle8, {4, 7, 255, 9, 255, 9})},
        {"RLE4, a delta and an early end", BitmapFile(rle4, {0, 2, 5, 9, 3, 0x12, 0, 1})},
    };
    for (const auto& [name, file] : corpus) {
        SCOPED_TRACE(name);
        QImage firstShown;
        Bytes firstTexture, firstShort;
        for (const unsigned char noise : {0x11, 0xEE}) {
            // Freed memory full of other pictures.
            OpenTexture(Put("noisy.r8", Counting(65536, noise)));
            prompter.Answer({Put("noisy.bmp", TextureToBitmap(TestHeader(), Counting(65536, static_cast<unsigned char>(noise + 1))))});
            Choose("mBMPopen");

            const std::string out = folder / "out.r8";
            prompter.Answer({Put("damaged.bmp", file), out});
            prompter.textureAnswers = {TextureAnswer::AcceptDamaged};  // where it asks
            Choose("mBMPopen");
            const QImage shown = form->View()->Picture();
            Choose("mTexSave");
            prompter.messages.clear();
            prompter.textureAnswers.clear();
            const Bytes texture = ReadFile(out);
            // The damaged bitmap's pixels, read as a texture.
            OpenTexture(Put("short.r8", BitmapToTexture(file)));
            const QImage shortShown = form->View()->Picture();
            const Bytes shortPixels(shortShown.constBits(), shortShown.constBits() + shortShown.sizeInBytes());
            if (firstShown.isNull()) {
                firstShown = shown;
                firstTexture = texture;
                firstShort = shortPixels;
                ASSERT_FALSE(shown.isNull()) << "not shown";
            } else {
                EXPECT_TRUE(shown == firstShown);
                EXPECT_EQ(texture, firstTexture);
                EXPECT_EQ(shortPixels, firstShort);
            }
        }
    }
}

TEST_F(MainWindowTest, SaveAsTextureRefusesAPictureOfAnotherSize)
{
    BitmapLayout layout;
    layout.palette = PaintedBitmaps().palette;
    struct Case {
        int width, height;
    };
    // Off in both, and in height alone, with the template's own palette,
    // whose numbers would otherwise be kept without a question. (A square
    // is asked about: see the next test.)
    for (const Case c : {Case{300, 256}, Case{256, 255}, Case{256, 257}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Picture picture(static_cast<std::size_t>(c.height), Bytes(static_cast<std::size_t>(c.width), 7));
        const std::string out = Put("out.r8", Bytes(5, 'o'));
        prompter.Answer({Put("other.bmp", Bitmap(layout, picture)), out});
        Choose("mBMPopen");
        Choose("mTexSave");
        EXPECT_TRUE(prompter.textureQuestions.empty());
        ExpectOneMessage(QStringLiteral("This bitmap is %1 \u00D7 %2 pixels; a texture for this header template must "
                                        "be 256 \u00D7 256. Nothing was saved.")
                             .arg(c.width)
                             .arg(c.height),
                         "Save as Texture");
        EXPECT_EQ(ReadFile(out), Bytes(5, 'o'));
    }
}

// A square picture of another size is saved at its own size only when the
// user says so; Enter saves nothing, and says nothing more.
TEST_F(MainWindowTest, SaveAsTextureAsksBeforeSavingASquareAtItsOwnSize)
{
    BitmapLayout layout;
    layout.palette = PaintedBitmaps().palette;
    const Picture picture(384, Bytes(384, 7));
    const std::string out = Put("out.r8", Bytes(5, 'o'));
    prompter.Answer({Put("square.bmp", Bitmap(layout, picture)), out, out});
    Choose("mBMPopen");
    prompter.textureAnswers = {std::nullopt};
    Choose("mTexSave");
    ASSERT_EQ(prompter.textureQuestions.size(), 1u);
    EXPECT_EQ(prompter.textureQuestions[0].question.answers,
              (std::vector<TextureAnswer>{TextureAnswer::Cancel, TextureAnswer::OwnSize}));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(ReadFile(out), Bytes(5, 'o'));
    prompter.textureAnswers = {TextureAnswer::OwnSize};
    Choose("mTexSave");
    EXPECT_EQ(ReadFile(out), Bytes(384 * 384, 7));
}

// Bytes that are no picture are not opened, so the window never saves them;
// Save as Texture's rule for them is the bytes after their first 1078.
TEST_F(MainWindowTest, BytesThatAreNoPictureAreNeverOpenedToSave)
{
    const Bytes text = Counting(3000, 'a');
    prompter.Answer({Put("text.bmp", text), Put("tiny.bmp", Bytes(50, 'x'))});
    Choose("mBMPopen");
    ExpectOneMessage("Not a valid BMP file!");
    Choose("mBMPopen");
    ExpectOneMessage("Not a valid BMP file!");
    EXPECT_FALSE(SavesEnabled());
    EXPECT_TRUE(CurrentImage().empty());
    for (const Bytes& bytes : {text, Bytes(50, 'x')}) {
        const TextureAssessment assessment = AssessForTexture(bytes, state.HeaderTemplate);
        EXPECT_EQ(assessment.kind, TextureAssessment::Kind::AfterHeader);
        EXPECT_EQ(MakeTexture(bytes, assessment, TextureAnswer::MatchColours).texture,
                  bytes.size() > 1078 ? Bytes(bytes.begin() + 1078, bytes.end()) : Bytes());
    }
}

// Every well-formed bitmap is refused, whatever its third byte; the bytes
// are kept for saving, but not shown as a texture.
TEST_F(MainWindowTest, OpenTextureRefusesAWellFormedBitmap)
{
    const PaintedBitmaps painted;
    BitmapLayout large;
    large.infoHeaderSize = 124;
    large.palette = painted.palette;
    struct Case {
        const char* name;
        Bytes file;
    };
    Bytes plain = TestHeader();
    plain.resize(plain.size() + 65536, 9);
    const Case cases[] = {
        {"\"BM6\", the template's header", plain},
        {"\"BM\\x8A\", a 124-byte information header", Bitmap(large, painted.picture)},
    };
    // The first right after start, the second once a texture is shown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != &cases[0])
            OpenTexture(Put("before.r8", TestTexture()));
        const std::string path = Put("looks.0af", c.file);
        OpenTexture(path);
        ExpectOneMessage("Oops, that seems to be a BMP file...");
        EXPECT_TRUE(SavesEnabled());
        EXPECT_EQ(form->StatusText().toStdString(), path);
        EXPECT_EQ(CurrentImage(), c.file);
        EXPECT_TRUE(ViewEmpty()) << "the view showed a picture that Save would not write";

        prompter.Answer({folder / "out.bmp"});
        Choose("mBMPSave");
        EXPECT_EQ(ReadFile(folder / "out.bmp"), c.file);
    }
}

TEST_F(MainWindowTest, OpenTextureTakesAnythingElseAsATexture)
{
    // Begins "BM6" but is no well-formed bitmap: its pixels are cut short.
    Bytes cut = TestHeader();
    cut.resize(cut.size() + 65535, 9);
    Bytes other = TestHeader();
    other[2] = 0x37;
    struct Case {
        const char* name;
        Bytes file;
    };
    for (const Case& c : {Case{"a bitmap cut short", cut}, Case{"a header alone", other}}) {
        SCOPED_TRACE(c.name);
        OpenTexture(Put("texture.r8", c.file));
        EXPECT_TRUE(prompter.messages.empty());
        EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), c.file));
    }
}

TEST_F(MainWindowTest, EmptyNamesChangeNothingElse)
{
    const std::string texture = Put("a.r8", TestTexture());
    OpenTexture(texture);
    const Bytes image = CurrentImage();
    const qint64 view = ViewKey();

    prompter.Answer({"", "", "", ""});
    Choose("mTexOpen");
    EXPECT_EQ(CurrentPath(), texture);
    EXPECT_EQ(form->StatusText().toStdString(), texture);  // Open Texture leaves the strip
    Choose("mBMPopen");
    EXPECT_EQ(CurrentPath(), texture);
    EXPECT_EQ(form->StatusText(), "");  // Open BMP shows the empty name
    Choose("mTexSave");
    Choose("mBMPSave");
    EXPECT_EQ(CurrentPath(), texture);
    EXPECT_EQ(CurrentImage(), image);
    EXPECT_EQ(ViewKey(), view);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2) << "something was written";
}

// Open Texture's failures are reported and the program goes on; a failed
// read or decode changes neither the current image, nor the view, nor the
// status strip, nor the Save items.
TEST_F(MainWindowTest, OpenTextureFailuresChangeNothing)
{
    std::filesystem::create_directory(folder / "a folder");
    struct Case {
        std::string path;
        QString message;
    };
    const std::string empty = Put("empty.r8", {});
    const auto reason = [](const std::string& path) {
        return QStringLiteral("Error 481: \"%1\" cannot be decoded as a picture: its pixels end after 0 of the "
                              "65536 bytes its size needs")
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
        const Bytes image = CurrentImage();
        const std::string path = CurrentPath();
        const QString status = form->StatusText();
        const qint64 view = ViewKey();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            OpenTexture(c.path);
            ASSERT_EQ(prompter.messages.size(), 1u);
            EXPECT_EQ(prompter.messages[0].text, c.message);
            EXPECT_EQ(prompter.messages[0].title, ErrorTitle);
            prompter.messages.clear();
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(CurrentPath(), path);
            EXPECT_EQ(form->StatusText(), status);
            EXPECT_EQ(SavesEnabled(), !first);
            EXPECT_EQ(CurrentImage(), image);
            EXPECT_EQ(ViewKey(), view);
            EXPECT_TRUE(ScratchFolderEmpty());
        }
    }
}

TEST_F(MainWindowTest, CancellingOpenTextureAtStartLeavesTheSavesDisabled)
{
    prompter.Answer({""});
    ASSERT_TRUE(Choose("mTexOpen"));
    EXPECT_FALSE(SavesEnabled());
    EXPECT_EQ(form->StatusText(), "");
    EXPECT_EQ(CurrentPath(), "");
    EXPECT_TRUE(CurrentImage().empty());
    EXPECT_TRUE(ViewEmpty());
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainWindowTest, OpenTextureOfTheWrongLengthShowsWhatThereIsAndSavesItBack)
{
    // No size test: the reader shows a short texture's rows and leaves the
    // rest in colour 0, never in what the memory held before (here, the
    // pictures shown just before); a long texture's extra bytes are not
    // shown. The status strip says why the picture looks wrong. Both Saves
    // give the file back byte for byte, whatever its length.
    const std::string noisy = Put("noisy.r8", Counting(65536, 7));
    for (const std::size_t length : {1u, 100u, 65535u, 65537u, 70000u}) {
        SCOPED_TRACE(length);
        for (int i = 0; i < 3; ++i)
            OpenTexture(noisy);
        const Bytes texture(length, 1);
        const std::string path = Put("odd.r8", texture);
        OpenTexture(path);
        EXPECT_TRUE(prompter.messages.empty());
        const QImage& shown = form->View()->Picture();
        ASSERT_EQ(shown.size(), QSize(256, 256));
        EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), texture));
        EXPECT_EQ(form->StatusText().toStdString(),
                  path + " (" + std::to_string(length) + " bytes; the header template expects 65536)");
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < 65536; ++i)
            wrong += shown.pixelIndex(static_cast<int>(i % 256), static_cast<int>(255 - i / 256)) != (i < length);
        EXPECT_EQ(wrong, 0u);

        prompter.Answer({folder / "back.r8", folder / "back.bmp"});
        ASSERT_TRUE(Choose("mTexSave"));
        ASSERT_TRUE(Choose("mBMPSave"));
        EXPECT_TRUE(prompter.textureQuestions.empty());
        EXPECT_TRUE(prompter.messages.empty());
        EXPECT_EQ(ReadFile(folder / "back.r8"), texture);
        EXPECT_EQ(ReadFile(folder / "back.bmp"), TextureToBitmap(TestHeader(), texture));
    }
}

TEST_F(MainWindowTest, OpenBmpReportsItsOwnFailures)
{
    Bytes good = TestHeader();
    good.insert(good.end(), 65536, 3);
    Bytes huge = good;  // claims 100000 x 100000 pixels
    huge[18] = 0xA0, huge[19] = 0x86, huge[20] = 0x01;
    huge[22] = 0xA0, huge[23] = 0x86, huge[24] = 0x01;
    // Just over the 256 MiB a picture may take, with a few pixels: refused
    // before anything is made of it.
    BitmapLayout tooLarge = LayoutOf(40, 24, BiRgb, 0);
    tooLarge.width = 8192;
    tooLarge.height = 8193;
    std::filesystem::create_directory(folder / "a folder");

    struct Case {
        std::string path;
        QString message;
    };
    const Case cases[] = {
        // The file and what went wrong with it, not the number alone.
        {folder / "missing.bmp", QString::fromStdString(" Unknown Error... 2\n\nCannot read \"" + folder / "missing.bmp"
                                                        + "\": " + std::strerror(ENOENT))},
        {folder / "a folder", QString::fromStdString(" Unknown Error... 21\n\nCannot read \"" + folder / "a folder"
                                                     + "\": " + std::strerror(EISDIR))},
        {Put("text.bmp", Bytes(5000, 'x')), "Not a valid BMP file!"},
        {Put("empty.bmp", {}), "Not a valid BMP file!"},
        {Put("cut-header.bmp", Bytes(good.begin(), good.begin() + 30)), "Not a valid BMP file!"},
        {Put("huge.bmp", huge), "Not a valid BMP file!"},
        {Put("too-large.bmp", BitmapFile(tooLarge, Bytes(3000, 1))), "Not a valid BMP file!"},
    };
    const std::string shown = Put("good.bmp", good);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        prompter.Answer({shown, c.path});
        Choose("mBMPopen");
        ASSERT_FALSE(ViewEmpty());
        const qint64 view = ViewKey();
        Choose("mBMPopen");
        ExpectOneMessage(c.message);
        // Read or not, a file that cannot be shown changes nothing.
        EXPECT_EQ(CurrentPath(), shown);
        EXPECT_EQ(form->StatusText().toStdString(), shown);
        EXPECT_EQ(CurrentImage(), good);
        EXPECT_TRUE(SavesEnabled());
        EXPECT_EQ(ViewKey(), view);
    }
}

// A failed Open BMP leaves the texture on show as it was: the Saves write
// exactly what the view shows, never the bytes that failed to open.
TEST_F(MainWindowTest, AFailedOpenBmpLeavesTheTextureOnShowToSave)
{
    const Bytes texture = TestTexture(5);
    const std::string source = Put("plane.r8", texture);
    OpenTexture(source);
    const qint64 view = ViewKey();
    const QString status = form->StatusText();

    // The texture itself is no bitmap.
    prompter.Answer({source});
    ASSERT_TRUE(Choose("mBMPopen"));
    ExpectOneMessage("Not a valid BMP file!");
    EXPECT_EQ(ViewKey(), view);
    EXPECT_EQ(form->StatusText(), status);
    EXPECT_TRUE(SavesEnabled());

    prompter.Answer({folder / "out.bmp", folder / "out.r8"});
    ASSERT_TRUE(Choose("mBMPSave"));
    ASSERT_TRUE(Choose("mTexSave"));
    EXPECT_EQ(ReadFile(folder / "out.bmp"), TextureToBitmap(TestHeader(), texture));
    EXPECT_EQ(ReadFile(folder / "out.r8"), texture);
    // Both proposed the names of the texture on show.
    ASSERT_EQ(prompter.requests.size(), 4u);
    EXPECT_EQ(prompter.requests[2].fileName.toStdString(), "plane.r8.bmp");
    EXPECT_EQ(prompter.requests[3].fileName.toStdString(), "plane.r8");
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainWindowTest, OpenBmpGivesAShortPaletteAFullColourTable)
{
    // An 8-bit picture with two palette entries whose pixels are all 255:
    // painting it must not read past the palette.
    Bytes bmp = TestHeader();
    bmp[46] = 2;  // colours used
    bmp[47] = 0;
    bmp.insert(bmp.end(), 65536, 255);
    prompter.Answer({Put("two.bmp", bmp)});
    Choose("mBMPopen");
    EXPECT_TRUE(prompter.messages.empty());
    const QImage& picture = form->View()->Picture();
    ASSERT_EQ(picture.format(), QImage::Format_Indexed8);
    EXPECT_EQ(picture.colorCount(), 256);
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
    form->View()->grab();  // paints it
}

// Qt's bitmap reader leaves the pixels an RLE delta skips as memory held
// them; the view shows them in colour 0, as Save as Texture gives them.
TEST_F(MainWindowTest, OpenBmpShowsThePixelsAnRleStreamSkipsInColourZero)
{
    prompter.Answer({Put("rle4.bmp", Rle4Bitmap(HandRle4Stream, TestPalette(16)))});
    Choose("mBMPopen");
    EXPECT_TRUE(prompter.messages.empty());
    const QImage& picture = form->View()->Picture();
    ASSERT_EQ(picture.size(), QSize(13, 3));
    ASSERT_EQ(picture.format(), QImage::Format_Indexed8);
    Bytes numbers;  // laid out as a texture: bottom row first, padded to 16
    for (int y = 2; y >= 0; --y) {
        for (int x = 0; x < 16; ++x)
            numbers.push_back(x < 13 ? static_cast<unsigned char>(picture.pixelIndex(x, y)) : 0);
    }
    EXPECT_EQ(numbers, HandRle4Texture);
}

TEST_F(MainWindowTest, SaveFailuresKeepTheOldFileAndTheProgram)
{
    OpenTexture(Put("a.r8", TestTexture()));
    prompter.Answer({"/dev/full", "/dev/full"});
    Choose("mTexSave");
    ExpectFailureMessage(ENOSPC, "Cannot write", "/dev/full");
    Choose("mBMPSave");
    ExpectFailureMessage(ENOSPC, "Cannot write", "/dev/full");
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(SavesEnabled());
}

// A file too large for the memory left is reported in the "I/O Error" box
// by every command that reads one the user chose, whichever window runs it,
// and the window goes on.
TEST_F(MainWindowTest, AFileTooLargeForTheMemoryLeftIsReported)
{
    if (!MemoryCap::Possible())
        GTEST_SKIP() << "a sanitizer's runtime cannot run with its memory capped";
    OpenTexture(Put("a.r8", TestTexture()));
    const Bytes image = CurrentImage();
    const std::string big = Put("big.r8", {});
    std::filesystem::resize_file(big, 200 << 20);
    // A texture whose older version kept in the history is as large.
    const std::string texture = Put("kept.r8", TestTexture());
    const TextureHistory history(stateHome / "pelvane/history");
    history.Replace(texture, TestTexture(1));
    std::filesystem::resize_file(history.Versions(texture).at(0).file, 200 << 20);
    HistoryWindow historyWindow(*workspace, texture, prompter, nullptr);
    historyWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&historyWindow));
    struct Case {
        const char* name;
        std::function<void()> command;
        QWidget* window;
    };
    const Case cases[] = {
        {"Open Texture", [&] { OpenTexture(big); }, form.get()},
        {"Make from a Bitmap's Palette",
         [&] {
             ASSERT_TRUE(Choose("mHeaderTemplate"));
             prompter.Answer({big});
             QTest::mouseClick(form->TemplateWindow()->findChild<QPushButton*>("cmdMake"), Qt::LeftButton);
         },
         nullptr},
        {"Restore in the history window",
         [&] {
             historyWindow.Versions()->setCurrentRow(0);
             QTest::mouseClick(historyWindow.findChild<QPushButton*>("cmdRestore"), Qt::LeftButton);
         },
         &historyWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const MemoryCap cap(64 << 20);
            c.command();
        }
        ExpectOneMessage("Error 12: Not enough memory for the whole file");
        EXPECT_TRUE(c.window ? c.window->isVisible() : form->TemplateWindow()->isVisible());
    }
    EXPECT_EQ(CurrentImage(), image);
    EXPECT_EQ(ReadFile(texture), TestTexture(1));
}

TEST_F(MainWindowTest, PermissionFailuresAreReportedAndLoseNothing)
{
    if (RerunUnprivileged())
        return;
    // A texture the user may not read.
    const std::string secret = Put("secret.r8", TestTexture());
    std::filesystem::permissions(secret, std::filesystem::perms::owner_write);
    OpenTexture(secret);
    ExpectFailureMessage(EACCES, "Cannot read", secret);
    EXPECT_TRUE(CurrentImage().empty());
    EXPECT_FALSE(SavesEnabled());

    // A read-only file in a writable folder, and a file in a folder the
    // user may not write: both refused, both kept.
    OpenTexture(Put("a.r8", TestTexture()));
    std::filesystem::create_directory(folder / "locked");
    const std::string locked = folder / "locked/old.bmp";
    WriteFile(locked, Bytes(10, 'o'));
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string readOnly = Put("read-only.bmp", Bytes(10, 'r'));
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
    for (const std::string& target : {locked, readOnly}) {
        prompter.Answer({target});
        Choose("mBMPSave");
        ExpectFailureMessage(EACCES, "Cannot write", target);
    }
    EXPECT_EQ(ReadFile(locked), Bytes(10, 'o'));
    EXPECT_EQ(ReadFile(readOnly), Bytes(10, 'r'));
}

// Quit closes every window and removes nothing: a file of the user's that
// bears the old scratch name stays.
TEST_F(MainWindowTest, QuitClosesEverythingAndRemovesNothing)
{
    const std::string mine = Put("~temp.bmp", Bytes(10, 's'));
    prompter.Answer({});
    Choose("mAbout");
    ASSERT_NE(form->About(), nullptr);
    Choose("mquit");
    EXPECT_EQ(ReadFile(mine), Bytes(10, 's'));
    EXPECT_FALSE(form->isVisible());
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->About(), nullptr);
    EXPECT_TRUE(prompter.messages.empty());
}

// A file named on the command line or dropped on the window: a bitmap
// opens as Open BMP would, whatever its name, anything else as Open Texture.
TEST_F(MainWindowTest, OpenFileTakesABitmapAsABitmapAndAnythingElseAsATexture)
{
    Bytes bitmap = TestHeader();
    bitmap.resize(bitmap.size() + 65536, 4);
    const std::string missing = folder / "missing.r8";
    struct Case {
        std::string path;
        Bytes image;       // the current image afterwards; none when it stays
        QString message;   // none when it opened
    };
    const Case cases[] = {
        {Put("painted.0af", bitmap), bitmap, {}},
        {Put("plain.r8", TestTexture(3)), TextureToBitmap(TestHeader(), TestTexture(3)), {}},
        {missing, {}, QStringLiteral("Error 2: Cannot read \"%1\": No such file or directory").arg(QString::fromStdString(missing))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Bytes image = CurrentImage();
        const std::string path = CurrentPath();
        form->OpenFile(c.path);
        // A file that cannot be opened leaves the one on show.
        EXPECT_EQ(CurrentImage(), c.image.empty() ? image : c.image);
        EXPECT_EQ(CurrentPath(), c.image.empty() ? path : c.path);
        EXPECT_EQ(form->StatusText().toStdString(), c.image.empty() ? path : c.path);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompter.messages.empty());
            EXPECT_FALSE(ViewEmpty());
        } else {
            ExpectOneMessage(c.message);
        }
    }
}

// A pipe gives its bytes once: a file named on the command line is read
// once, and what decided how to open it is what is opened.
TEST_F(MainWindowTest, OpenFileReadsThePathOnce)
{
    const Bytes bitmap = Bitmap(LayoutOf(40), Picture(16, Bytes(16, 5)));
    const Bytes texture(1000, 7);
    struct Case {
        const char* name;
        Bytes bytes;  // what the pipe holds
        Bytes image;  // the current image afterwards
    };
    for (const Case& c : {Case{"texture.r8", texture, TextureToBitmap(TestHeader(), texture)},
                          Case{"painted.bmp", bitmap, {}}}) {
        SCOPED_TRACE(c.name);
        const std::string pipe = folder / c.name;
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        // A reader of our own keeps the bytes in the pipe once the writer
        // has gone.
        FileHandle keeper(pipe, O_RDONLY | O_NONBLOCK, "open");
        {
            FileHandle writer(pipe, O_WRONLY | O_NONBLOCK, "open");
            ASSERT_EQ(::write(writer.Descriptor(), c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
        }
        form->OpenFile(pipe);
        EXPECT_EQ(CurrentImage(), c.image.empty() ? c.bytes : c.image);
    }
}

TEST_F(MainWindowTest, DroppingFilesOpensTheFirst)
{
    const std::string first = Put("first.r8", TestTexture(1));
    const std::string second = Put("second.r8", TestTexture(2));
    const auto drop = [this](QMimeData* data) {
        const QPoint at = form->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        const bool accepted = enter.isAccepted();
        if (accepted) {
            QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(form.get(), &dropped);
        }
        return accepted;
    };

    // Text, and files that are not on this machine, are turned away.
    QMimeData text;
    text.setText(QString::fromStdString(first));
    QMimeData remote;
    remote.setUrls({QUrl("https://example.org/plane.0af")});
    EXPECT_FALSE(drop(&text));
    EXPECT_FALSE(drop(&remote));
    EXPECT_TRUE(CurrentImage().empty());

    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(QString::fromStdString(first))});
    EXPECT_TRUE(drop(&one));
    EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), TestTexture(1)));
    EXPECT_EQ(form->StatusText().toStdString(), first);

    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(QString::fromStdString(second)), QUrl::fromLocalFile(QString::fromStdString(first))});
    EXPECT_TRUE(drop(&two));
    EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), TestTexture(2)));
    EXPECT_EQ(form->StatusText().toStdString(), second + " (1 more dropped file was not opened)");
    QMimeData three;
    three.setUrls({QUrl::fromLocalFile(QString::fromStdString(first)), QUrl::fromLocalFile(QString::fromStdString(second)),
                   QUrl::fromLocalFile(QString::fromStdString(second))});
    EXPECT_TRUE(drop(&three));
    EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), TestTexture(1)));
    EXPECT_EQ(form->StatusText().toStdString(), first + " (2 more dropped files were not opened)");
    EXPECT_TRUE(SavesEnabled());
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(MainWindowTest, TheStatusStripKeepsTheFileNameOfALongPath)
{
    std::filesystem::create_directories(folder / std::string(120, 'f'));
    const std::string path = Put(std::string(120, 'f') + "/aircraft-with-a-long-name.0af", TestTexture());
    OpenTexture(path);
    auto* strip = form->findChild<ElidedLabel*>("StatusBar1Text");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->FullText().toStdString(), path);
    EXPECT_EQ(strip->toolTip().toStdString(), path);
    // As much of the path's end as Liberation Sans at 8.25 points fits in: the
    // folder gives way, the name stays whole.
    EXPECT_EQ(strip->text(), u'…' + QString(40, u'f') + "/aircraft-with-a-long-name.0af");
    EXPECT_LE(strip->fontMetrics().horizontalAdvance(strip->text()), strip->contentsRect().width());
    // The label lies 2 pixels into the status bar and indents its text 3
    // more; the ellipsis starts a pixel into its own width.
    const QImage shot = form->statusBar()->grab().toImage();
    int firstInk = -1;
    for (int x = 0; x < shot.width() && firstInk < 0; ++x)
        for (int y = 0; y < shot.height(); ++y)
            if (qGray(shot.pixel(x, y)) < 128) {
                firstInk = x;
                break;
            }
    EXPECT_EQ(strip->geometry(), QRect(2, 3, 272, 12));
    EXPECT_EQ(firstInk, 2 + 3 + 1);
}

// The status strip's texts at its own width: a long folder gives way
// first, so that the name and what is said of it stay; what is still too
// long loses the notes after a first sentence that fits (a save's name and
// time), or else its middle, never its start, where the texture's name is.
TEST_F(MainWindowTest, TheStatusStripShortensTheFolderThenTheMiddle)
{
    auto* strip = form->findChild<ElidedLabel*>("StatusBar1Text");
    ASSERT_NE(strip, nullptr);
    const QString aircraft = "/home/pilot/flight simulator/aircraft/cessna 182 skylane";
    const QString ellipsis = QString(QChar(0x2026));
    struct Case {
        QString text;
        QString starts, ends;  // of the text shown
    };
    const Case cases[] = {
        {"demo.0af updated from demo.0af.bmp at 14:02:11", "demo.0af updated from demo.0af.bmp at 14:02:11", ""},
        {"Editing " + aircraft + "/c182.0af.bmp (its texture's folder cannot be written: " + aircraft + ": denied)",
         "Editing " + ellipsis, ""},
        {aircraft + "/c182.0af saved as texture at 14:02:11", ellipsis, "/c182.0af saved as texture at 14:02:11"},
        {"demo.0af updated from demo.0af.bmp at 14:02:11. 65,536 of its 65,536 pixels had colours that the header "
         "template's palette lacks; each took the nearest colour the palette has.",
         "demo.0af updated from demo.0af.bmp at 14:02:11.", ellipsis},
        {"/home/pilot/c182.0af (2,000 bytes; the header template expects 65,536, so the picture is shown only as far as "
         "it goes and no further than that)",
         ellipsis + "/c182.0af (2,000 bytes;", "no further than that)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        strip->SetFullText(c.text);
        const QString shown = strip->text();
        EXPECT_TRUE(shown.startsWith(c.starts)) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(c.ends)) << shown.toStdString();
        EXPECT_LE(strip->fontMetrics().horizontalAdvance(shown), strip->contentsRect().width());
        EXPECT_EQ(strip->toolTip(), c.text);
    }
    // The edit's bitmap keeps its name, whatever the folder lost.
    strip->SetFullText(cases[1].text);
    EXPECT_TRUE(strip->text().contains("/c182.0af.bmp (")) << strip->text().toStdString();
}

// Every one-line label of the three windows, with its real text (a long
// aircraft name in the gallery): the text fits its label, or the label
// elides it and keeps its end.
TEST_F(MainWindowTest, EveryOneLineLabelFitsOrKeepsItsEnd)
{
    std::filesystem::create_directory(folder / "planes");
    const std::string base = folder / "planes/a-very-long-aircraft-name-indeed";
    for (int slot = 0; slot < Form3::SlotCount; ++slot)
        WriteFile(base + SlotSuffix(slot), TestTexture());
    prompter.Answer({base + ".0af"});
    Choose("mAirShow");
    Choose("mAbout");
    ASSERT_NE(form->Gallery(), nullptr);
    ASSERT_NE(form->About(), nullptr);

    std::vector<QLabel*> labels;
    for (const char* name : {"Label1", "Label3", "Label4"})
        for (QLabel* label : form->About()->findChildren<QLabel*>(name))
            labels.push_back(label);
    for (int slot = 0; slot < Form3::SlotCount; ++slot)
        labels.push_back(form->Gallery()->Caption(slot));
    for (QLabel* label : labels) {
        SCOPED_TRACE(label->objectName().toStdString() + " " + label->text().toStdString());
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->contentsRect().width());
        if (auto* elided = qobject_cast<ElidedLabel*>(label)) {
            EXPECT_EQ(elided->toolTip(), elided->FullText());
            EXPECT_TRUE(elided->text().endsWith(elided->FullText().right(4)));
        }
    }
    EXPECT_NE(form->Gallery()->Caption(0)->text(), form->Gallery()->Caption(0)->FullText()) << "nothing was elided";
}

}  // namespace

// The texture view through its real window: the readout, zoom, the
// palette's swatches, following the current image, and what it remembers;
// and Export Palette through the menu.
#include <algorithm>
#include <bitset>
#include <filesystem>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "BitmapWriter.h"
#include "GuiTestSupport.h"
#include "core/Conversions.h"
#include "core/Palette.h"
#include "picture/ColourMatch.h"
#include "picture/TemplateNumbers.h"
#include "gallery/Form3.h"
#include "widgets/PictureBox.h"
#include "textureview/PaletteSwatches.h"
#include "widgets/PixelCanvas.h"
#include "textureview/TextureView.h"
#include "tools/BitmapHeader.h"
#include "tools/HeaderCommand.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

// The header template's palette, as a bitmap's layout lists it.
std::vector<Colour> RampColours()
{
    std::vector<Colour> colours;
    for (const Colour& e : tools::RampPalette())
        colours.push_back({e.red, e.green, e.blue});
    return colours;
}

// An 8-bit bitmap with the header template's palette, rows in either order.
Bytes TemplateBitmap(const Picture& picture, bool topDown)
{
    BitmapLayout layout = LayoutOf(40, 8, BiRgb, 256, topDown);
    layout.palette = RampColours();
    return Bitmap(layout, picture);
}

Bytes Png(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(data.begin(), data.end());
}

class TextureViewTest : public WindowTest {
protected:
    void TearDown() override
    {
        if (form->TextureWindow())
            form->TextureWindow()->close();
        WindowTest::TearDown();
    }

    TextureView* OpenView()
    {
        EXPECT_TRUE(Choose("mTexView"));
        TextureView* view = form->TextureWindow();
        EXPECT_NE(view, nullptr);
        if (view) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        }
        return view;
    }
    void OpenBmp(const std::string& name, const Bytes& bytes)
    {
        prompter.Answer({Put(name, bytes)});
        ASSERT_TRUE(Choose("mBMPopen"));
        ASSERT_TRUE(prompter.messages.empty()) << prompter.messages[0].text.toStdString();
    }
    void OpenTexture(const Bytes& texture)
    {
        prompter.Answer({Put("t.r8", texture)});
        ASSERT_TRUE(Choose("mTexOpen"));
    }
    // The pointer over the middle of a picture pixel, wherever it is scrolled.
    static void Hover(TextureView* view, QPoint pixel)
    {
        PixelCanvas* canvas = view->Canvas();
        const QPointF at = canvas->PixelRect(pixel).center();
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }
    // Keys go to the active window, as they do on a desktop. The offscreen
    // platform activates no window of its own accord.
    static void Press(QWidget* window, QKeyCombination key)
    {
        QApplication::setActiveWindow(window);
        ASSERT_EQ(QApplication::activeWindow(), window);
        QTest::keyClick(window, key.key(), key.keyboardModifiers());
    }
    static void Wheel(TextureView* view, int angle, Qt::KeyboardModifiers modifiers)
    {
        PixelCanvas* canvas = view->Canvas();
        const QPointF at = canvas->mapFrom(view->Scroller()->viewport(),
                                           QRectF(view->Scroller()->viewport()->rect()).center());
        QWheelEvent wheel(at, canvas->mapToGlobal(at), {}, {0, angle}, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &wheel);
    }
};

// Rows top first; numbers whose colours the template's ramps give.
const Picture Small = {
    {41, 1, 2, 3, 4},
    {16, 17, 25, 19, 20},
    {32, 33, 34, 35, 255},
};

TEST_F(TextureViewTest, ReadoutCountsRowsFromTheTopWhateverTheFilesRowOrder)
{
    struct Case {
        QPoint pixel;
        QString readout;
    };
    const Case cases[] = {
        {{0, 0}, "x 0, y 0: number 41, RGB 255, 102, 0"},
        {{2, 1}, "x 2, y 1: number 25, RGB 255, 0, 0"},
        {{4, 2}, "x 4, y 2: number 255, RGB 255, 204, 224"},
    };
    TextureView* view = OpenView();
    for (const bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        OpenBmp("small.bmp", TemplateBitmap(Small, topDown));
        EXPECT_EQ(view->Readout(), "5 \u00D7 3 pixels, 15 of the palette's 256 colours");
        for (const Case& c : cases) {
            Hover(view, c.pixel);
            EXPECT_EQ(view->Readout(), c.readout);
            EXPECT_EQ(view->Swatches()->Highlighted(), Small[c.pixel.y()][c.pixel.x()]) << c.readout.toStdString();
        }
    }
    // Just past the last column or row, where a drag carries the pointer,
    // there is no pixel to read.
    for (const QPoint past : {QPoint(5, 0), QPoint(0, 3), QPoint(5, 3)}) {
        Hover(view, past);
        EXPECT_EQ(view->Readout(), "5 \u00D7 3 pixels, 15 of the palette's 256 colours");
        EXPECT_EQ(view->Swatches()->Highlighted(), -1);
    }
    Hover(view, {4, 2});
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->Canvas(), &leave);
    EXPECT_EQ(view->Readout(), "5 \u00D7 3 pixels, 15 of the palette's 256 colours");
    EXPECT_EQ(view->Swatches()->Highlighted(), -1);
}

TEST_F(TextureViewTest, PictureWithoutPaletteReadsItsColourAndTheNearestNumber)
{
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 102, 0));  // entry 41 exactly
    image.setPixel(1, 0, qRgb(250, 98, 7));   // nearest to entry 41 too
    TextureView* view = OpenView();
    OpenBmp("p.png", Png(image));
    Hover(view, {0, 0});
    EXPECT_EQ(view->Readout(), "x 0, y 0: RGB 255, 102, 0, nearest palette number 41");
    Hover(view, {1, 0});
    EXPECT_EQ(view->Readout(), "x 1, y 0: RGB 250, 98, 7, nearest palette number 41");
    EXPECT_EQ(view->Used(), std::bitset<256>().set(41));
}

// The nearest number the view reads and marks is the one Match colours
// writes, also for a colour whose nearest entry by RGB distance is
// another: the view and Save as Texture share one match, CIEDE2000.
TEST_F(TextureViewTest, TheNearestNumberIsTheOneMatchColoursWrites)
{
    // The first of a grid of colours where the two distances disagree.
    const QList<QRgb> palette = ColourTable(RampColours());
    QImage grid(16 * 16, 16, QImage::Format_RGB32);
    std::vector<QRgb> colours;
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b) {
                colours.push_back(qRgb(r * 17, g * 17, b * 17));
                grid.setPixel(r * 16 + g, b, colours.back());
            }
    const QImage byRgb = grid.convertToFormat(QImage::Format_Indexed8, palette);
    const std::vector<int> byCiede2000 = NearestEntries(colours, palette);
    QRgb colour = 0;
    int rgbEntry = -1;
    for (std::size_t i = 0; i < colours.size() && rgbEntry < 0; ++i) {
        const int atRgb = byRgb.pixelIndex(static_cast<int>(i / 16), static_cast<int>(i % 16));
        if (atRgb != byCiede2000[i]) {
            colour = colours[i];
            rgbEntry = atRgb;
        }
    }
    ASSERT_GE(rgbEntry, 0) << "no colour of the grid tells the distances apart";

    BitmapLayout layout = LayoutOf(40, 24, BiRgb, 0);
    layout.width = layout.height = 256;
    Bytes pixels;
    for (int i = 0; i < 256 * 256; ++i)
        pixels.insert(pixels.end(), {static_cast<unsigned char>(qBlue(colour)), static_cast<unsigned char>(qGreen(colour)),
                                     static_cast<unsigned char>(qRed(colour))});
    TextureView* view = OpenView();
    OpenBmp("one colour.bmp", BitmapFile(layout, pixels));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->WorkingOutNumbers(); }));
    // What the view reads of the picture, before Save as Texture puts the
    // texture written on show.
    Hover(view, {3, 4});
    const QString readout = view->Readout();
    const std::bitset<256> used = view->Used();
    prompter.Answer({folder / "matched.r8"});
    prompter.textureAnswers = {TextureAnswer::MatchColours};
    ASSERT_TRUE(Choose("mTexSave"));
    prompter.messages.clear();
    const Bytes texture = ReadFile(folder / "matched.r8");
    ASSERT_EQ(texture.size(), 65536u);
    const int written = texture[0];
    EXPECT_NE(written, rgbEntry);
    EXPECT_EQ(readout, QStringLiteral("x 3, y 4: RGB %1, %2, %3, nearest palette number %4")
                           .arg(qRed(colour))
                           .arg(qGreen(colour))
                           .arg(qBlue(colour))
                           .arg(written));
    EXPECT_EQ(used, std::bitset<256>().set(static_cast<std::size_t>(written)));
    // The texture written is on show now, at that number.
    Hover(view, {5, 6});
    EXPECT_TRUE(view->Readout().startsWith(QStringLiteral("x 5, y 6: number %1, RGB ").arg(written)))
        << view->Readout().toStdString();
}

// An 8-bit bitmap whose palette is the template's in reverse: its own
// number, and the template's number for its colour.
TEST_F(TextureViewTest, BitmapInAnotherPaletteReadsBothNumbers)
{
    BitmapLayout layout = LayoutOf(40, 8, BiRgb, 256);
    layout.palette = RampColours();
    std::reverse(layout.palette.begin(), layout.palette.end());
    TextureView* view = OpenView();
    OpenBmp("reversed.bmp", Bitmap(layout, {{255 - 41, 255 - 41}}));
    Hover(view, {1, 0});
    EXPECT_EQ(view->Readout(), "x 1, y 0: number 214 of its own palette, RGB 255, 102, 0, nearest palette number 41");
    EXPECT_EQ(view->Used(), std::bitset<256>().set(41));
}

TEST_F(TextureViewTest, LargeBitmapsShowWholeAndReadToTheirLastPixel)
{
    for (const int side : {512, 1024}) {
        SCOPED_TRACE(side);
        Picture picture(static_cast<std::size_t>(side), Bytes(static_cast<std::size_t>(side), 0));
        picture[0][static_cast<std::size_t>(side - 1)] = 255;
        picture[static_cast<std::size_t>(side - 1)][0] = 41;
        TextureView* view = form->TextureWindow() ? form->TextureWindow() : OpenView();
        view->resize(700, 500);  // too small for 512 pixels at 1x
        OpenBmp("big.bmp", TemplateBitmap(picture, false));
        ASSERT_EQ(view->Canvas()->Picture().size(), QSize(side, side));
        // Fitted into the window, smaller than 1x.
        EXPECT_TRUE(view->Fitting());
        EXPECT_LT(view->Zoom(), 1);
        const QSize room = view->Scroller()->viewport()->size();
        EXPECT_LE(view->Canvas()->width(), room.width());
        EXPECT_LE(view->Canvas()->height(), room.height());
        Press(view, QKeyCombination(Qt::CTRL, Qt::Key_0));
        EXPECT_EQ(view->Zoom(), 1);
        EXPECT_EQ(view->Scroller()->horizontalScrollBar()->maximum(), side - view->Scroller()->viewport()->width());
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->Scroller()->horizontalScrollBar()->isVisible(); }));
        Hover(view, {side - 1, 0});
        EXPECT_EQ(view->Readout(), QStringLiteral("x %1, y 0: number 255, RGB 255, 204, 224").arg(side - 1));
        Hover(view, {0, side - 1});
        EXPECT_EQ(view->Readout(), QStringLiteral("x 0, y %1: number 41, RGB 255, 102, 0").arg(side - 1));
        view->Fit();
    }
}

// A picture is fitted one way, in the texture view and in Save as
// Texture's preview alike: enlarged by whole pixels up to the largest zoom,
// shrunk by a fraction only when larger than the room.
TEST(FitScale, WholePixelsUpToTheLargestZoomAndAFractionBelowOne)
{
    struct Case {
        QSize picture, room;
        double scale;
    };
    const Case cases[] = {
        {{256, 256}, {640, 600}, 2},    // 2.34 both ways: whole pixels
        {{256, 128}, {600, 600}, 2},    // the narrower way decides
        {{16, 16}, {640, 640}, 16},     // 40 would be past the largest zoom
        {{600, 600}, {600, 600}, 1},
        {{1024, 512}, {512, 512}, 0.5}, // larger than the room: a fraction
        {{}, {600, 600}, 1},            // no picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.picture) + " in " + ::testing::PrintToString(c.room));
        EXPECT_DOUBLE_EQ(FitScale(c.picture, c.room), c.scale);
    }
}

TEST_F(TextureViewTest, ZoomStepsAndLimits)
{
    OpenTexture(TestTexture());
    TextureView* view = OpenView();
    auto* zoomIn = view->findChild<QToolButton*>("ZoomInButton");
    auto* zoomOut = view->findChild<QToolButton*>("ZoomOutButton");
    const QKeyCombination in(Qt::CTRL, Qt::Key_Plus), in2(Qt::CTRL, Qt::Key_Equal), out(Qt::CTRL, Qt::Key_Minus),
        actual(Qt::CTRL, Qt::Key_0);
    struct Step {
        QKeyCombination key;
        double zoom;
    };
    const Step steps[] = {
        {actual, 1}, {out, 1},  {in, 2},    {in, 3},  {in2, 4}, {in, 6}, {in, 8},
        {in, 12},    {in, 16},  {in, 16},   {in2, 16}, {out, 12}, {actual, 1},
    };
    for (const Step& step : steps) {
        Press(view, step.key);
        EXPECT_EQ(view->Zoom(), step.zoom) << QKeySequence(step.key).toString().toStdString();
        EXPECT_FALSE(view->Fitting());
        EXPECT_EQ(zoomIn->isEnabled(), step.zoom < 16);
        EXPECT_EQ(zoomOut->isEnabled(), step.zoom > 1);
        EXPECT_EQ(view->Canvas()->size(), QSize(256, 256) * step.zoom);
        EXPECT_EQ(view->findChild<QLabel*>("ZoomText")->text(), QStringLiteral("%1x").arg(step.zoom));
    }
    // Ctrl and the wheel zoom a step a notch; the wheel alone scrolls.
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    EXPECT_EQ(view->Zoom(), 2);
    Wheel(view, 120, Qt::ControlModifier);
    EXPECT_EQ(view->Zoom(), 3);
    Wheel(view, -240, Qt::ControlModifier);
    EXPECT_EQ(view->Zoom(), 1);
    Press(view, QKeyCombination(Qt::CTRL, Qt::Key_Plus));
    Press(view, QKeyCombination(Qt::CTRL, Qt::Key_Plus));
    Wheel(view, -120, Qt::NoModifier);
    EXPECT_EQ(view->Zoom(), 3);

    QTest::mouseClick(view->findChild<QToolButton*>("FitWindowButton"), Qt::LeftButton);
    EXPECT_TRUE(view->Fitting());
    // Whole pixels for a picture that fits: the largest that does.
    const QSize room = view->Scroller()->maximumViewportSize();
    const int fit = std::min(room.width(), room.height()) / 256;
    EXPECT_EQ(view->Zoom(), std::clamp(fit, 1, 16));
    EXPECT_EQ(view->findChild<QLabel*>("ZoomText")->text(), QStringLiteral("Fit %1x").arg(view->Zoom()));
    // Whatever the window's size, the fitted picture is whole in it.
    for (const int side : {600, 680, 760, 840}) {
        SCOPED_TRACE(side);
        view->resize(side, side);
        QCoreApplication::processEvents();
        view->Fit();
        const QSize roomNow = view->Scroller()->maximumViewportSize();
        EXPECT_EQ(view->Zoom(), std::clamp(std::min(roomNow.width(), roomNow.height()) / 256, 1, 16));
        EXPECT_LE(view->Canvas()->width(), roomNow.width());
        EXPECT_LE(view->Canvas()->height(), roomNow.height());
    }
}

TEST_F(TextureViewTest, ZoomKeepsThePixelUnderTheWheelAndADragPans)
{
    OpenTexture(TestTexture());
    TextureView* view = OpenView();
    Press(view, QKeyCombination(Qt::CTRL, Qt::Key_0));
    QWidget* viewport = view->Scroller()->viewport();
    const QPointF middle = QRectF(viewport->rect()).center();
    const QPoint under = view->Canvas()->PixelAt(view->Canvas()->mapFrom(viewport, middle));
    Wheel(view, 360, Qt::ControlModifier);  // 1x, 2x, 3x, 4x
    ASSERT_EQ(view->Zoom(), 4);
    EXPECT_EQ(view->Canvas()->PixelAt(view->Canvas()->mapFrom(viewport, middle)), under);

    // Pressed, moved 40 left and 30 up, released: the picture follows.
    QScrollBar* horizontal = view->Scroller()->horizontalScrollBar();
    QScrollBar* vertical = view->Scroller()->verticalScrollBar();
    const QPoint start(horizontal->value(), vertical->value());
    PixelCanvas* canvas = view->Canvas();
    const QPointF from = canvas->mapToGlobal(canvas->mapFrom(viewport, middle));
    // The canvas moves under the pointer: each event's place is where the
    // pointer is on the canvas then.
    const auto send = [canvas](QEvent::Type type, QPointF global, Qt::MouseButtons held) {
        QMouseEvent event(type, canvas->mapFromGlobal(global), global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, from - QPointF(20, 10), Qt::LeftButton);
    send(QEvent::MouseMove, from - QPointF(40, 30), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from - QPointF(40, 30), Qt::NoButton);
    EXPECT_EQ(QPoint(horizontal->value(), vertical->value()), start + QPoint(40, 30));
}

TEST_F(TextureViewTest, PixelsAreSharpSquaresWithAGridFromEightTimes)
{
    OpenBmp("small.bmp", TemplateBitmap(Small, false));
    TextureView* view = OpenView();
    const QColor first(255, 102, 0);  // entry 41
    const QColor second = view->Canvas()->Picture().pixelColor(1, 0);
    for (const int zoom : {2, 3, 4, 6, 8, 16}) {
        SCOPED_TRACE(zoom);
        view->SetZoom(zoom);
        const QImage shot = view->Canvas()->grab().toImage();
        // Every screen pixel of pixel (0, 0) is its colour, but for the grid
        // along its top and left edges from 8x.
        const int edge = zoom < 8 ? 0 : 1;
        for (int y = edge; y < zoom; ++y)
            for (int x = edge; x < zoom; ++x)
                ASSERT_EQ(shot.pixelColor(x, y), first) << x << ", " << y;
        EXPECT_EQ(shot.pixelColor(zoom + 1, 1), second);
        // The border between pixels (0, 0) and (1, 0): a grid line from 8x.
        const QColor border = shot.pixelColor(zoom, zoom / 2);
        if (zoom < 8)
            EXPECT_EQ(border, second);
        else
            EXPECT_TRUE(border != first && border != second) << border.name().toStdString();
    }
}

TEST_F(TextureViewTest, SwatchesMarkTheUsedEntriesAndHoverHighlightsBothWays)
{
    // Entry 0 everywhere but one pixel of 19 (RGB 85, 0, 0) and two of 200.
    Bytes texture(256 * 256, 0);
    texture[255 * 256 + 3] = 19;  // the top row, x 3
    texture[0] = 200;
    texture[1] = 200;
    OpenTexture(texture);
    TextureView* view = OpenView();
    PaletteSwatches* swatches = view->Swatches();
    EXPECT_EQ(swatches->Used(), std::bitset<256>().set(0).set(19).set(200));

    // A used swatch carries a mark at its middle; an unused one is plain.
    const QImage shot = swatches->grab().toImage();
    EXPECT_EQ(shot.pixelColor(swatches->SwatchRect(19).center()), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(swatches->SwatchRect(18).center()), shot.pixelColor(swatches->SwatchRect(18).topLeft()));

    QTest::mouseMove(swatches, swatches->SwatchRect(19).center());
    EXPECT_EQ(view->Readout(), "Palette number 19: RGB 85, 0, 0; 1 pixel");
    EXPECT_EQ(swatches->Highlighted(), 19);
    view->SetZoom(4);
    const QImage highlighted = view->Canvas()->grab().toImage();
    EXPECT_EQ(highlighted.pixelColor(3 * 4 + 1, 1), QColor(85, 0, 0));    // x 3, y 0: entry 19 keeps its colour
    EXPECT_EQ(highlighted.pixelColor(4 * 4 + 1, 1), QColor(64, 64, 64));  // x 4, y 0: black, muted
    QTest::mouseMove(swatches, swatches->SwatchRect(200).center());
    EXPECT_EQ(view->Readout().section(';', 1), " 2 pixels");
    QTest::mouseMove(swatches, swatches->SwatchRect(201).center());
    EXPECT_EQ(view->Readout().section(';', 1), " not used");
    // The border right of the last column is no swatch.
    QTest::mouseMove(swatches, QPoint(swatches->width() - 1, swatches->SwatchRect(15).center().y()));
    EXPECT_EQ(swatches->Highlighted(), -1);
    EXPECT_EQ(view->Readout().section(',', 0, 0), "256 \u00D7 256 pixels");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(swatches, &leave);
    EXPECT_EQ(view->Canvas()->grab().toImage().pixelColor(4 * 4 + 1, 1), QColor(0, 0, 0));
    EXPECT_EQ(swatches->Highlighted(), -1);

    // The other way: the pixel under the pointer lights up its swatch.
    Hover(view, {3, 0});
    EXPECT_EQ(swatches->Highlighted(), 19);
}

TEST_F(TextureViewTest, FollowsTheCurrentImage)
{
    TextureView* view = OpenView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    EXPECT_EQ(view->windowTitle(), "Texture View");
    EXPECT_EQ(view->Readout(), "No picture: open a texture or a bitmap.");
    OpenTexture(TestTexture());
    EXPECT_EQ(view->Canvas()->Picture().size(), QSize(256, 256));
    EXPECT_EQ(view->Readout(), "256 \u00D7 256 pixels, 256 of the palette's 256 colours");
    // A file that is no picture is not opened: the view shows what it did.
    prompter.Answer({Put("junk.bmp", Bytes(100, 'x'))});
    ASSERT_TRUE(Choose("mBMPopen"));
    prompter.messages.clear();
    EXPECT_EQ(view->Canvas()->Picture().size(), QSize(256, 256));
    // A bitmap that Open Texture refuses is kept unshown: nothing is shown,
    // here either.
    prompter.Answer({Put("looks.r8", TemplateBitmap(Small, true))});
    ASSERT_TRUE(Choose("mTexOpen"));
    prompter.messages.clear();
    EXPECT_TRUE(view->Canvas()->Picture().isNull());
    EXPECT_EQ(view->Readout(), "No picture: open a texture or a bitmap.");
    OpenBmp("small.bmp", TemplateBitmap(Small, true));
    EXPECT_EQ(view->Canvas()->Picture().size(), QSize(5, 3));
    // A gallery pick: slot 0 of an aircraft whose texture is all entry 19.
    WriteFile(folder / "plane.0af", Bytes(256 * 256, 19));
    prompter.Answer({folder / "plane.0af"});
    ASSERT_TRUE(Choose("mAirShow"));
    ASSERT_NE(form->Gallery(), nullptr);
    RealDoubleClick(form->Gallery()->Picture(0));
    EXPECT_EQ(view->Used(), std::bitset<256>().set(19));
    EXPECT_EQ(view->Readout(), "256 \u00D7 256 pixels, 1 of the palette's 256 colours");
    // Ctrl+T shows the open view again rather than a second one.
    Press(form.get(), QKeyCombination(Qt::CTRL, Qt::Key_T));
    EXPECT_EQ(form->TextureWindow(), view);
    EXPECT_EQ(form->findChildren<TextureView*>().size(), 1);
}

// The numbers of a picture of many colours are worked out beside the
// window: the picture shows at once, and the view answers meanwhile (a
// zoom step, the pointer read without the numbers, the readout saying
// they are being worked out); they appear once made. A newer picture
// outdates them: only its own are ever shown.
TEST_F(TextureViewTest, ThePaletteNumbersOfManyColoursAreWorkedOutBesideTheWindow)
{
    // 262,144 colours, one to a pixel.
    QImage many(512, 512, QImage::Format_RGB32);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            many.setPixel(x, y, qRgb(x % 256, y % 256, 60 * (x / 256 + 2 * (y / 256))));
    const QList<QRgb> palette = ColourTable(state.HeaderTemplate.Palette());
    TextureView* view = OpenView();
    Press(view, QKeyCombination(Qt::CTRL, Qt::Key_0));
    OpenBmp("many.png", Png(many));
    EXPECT_TRUE(view->WorkingOutNumbers());
    EXPECT_EQ(view->Canvas()->Picture(), many);
    EXPECT_EQ(view->Readout(), "512 \u00D7 512 pixels, their palette numbers still being worked out\u2026");
    Press(view, QKeyCombination(Qt::CTRL, Qt::Key_Plus));
    EXPECT_EQ(view->Zoom(), 2);
    Hover(view, {3, 4});
    const QRgb colour = many.pixel(3, 4);
    const QString pixel =
        QStringLiteral("x 3, y 4: RGB %1, %2, %3").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
    EXPECT_EQ(view->Readout(), pixel + ", nearest palette number still being worked out");
    EXPECT_TRUE(view->WorkingOutNumbers()) << "all of the above while they were worked out";
    // Long enough for the sanitizers' build on a busy machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->WorkingOutNumbers(); }, 120000));
    const int nearest = NearestEntries({colour}, palette).front();
    EXPECT_EQ(view->Readout(), pixel + QStringLiteral(", nearest palette number %1").arg(nearest));
    EXPECT_TRUE(view->Used()[static_cast<std::size_t>(nearest)]);
    EXPECT_GT(view->Used().count(), 100u);

    // A smaller picture of one colour opened while the many are worked
    // out, the pointer last over a pixel it does not have.
    QImage one(128, 128, QImage::Format_RGB32);
    one.fill(qRgb(250, 98, 7));
    OpenBmp("many.png", Png(many));
    EXPECT_TRUE(view->WorkingOutNumbers());
    Hover(view, {300, 300});
    OpenBmp("one.png", Png(one));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->WorkingOutNumbers(); }, 120000));
    EXPECT_EQ(view->Readout(), "128 \u00D7 128 pixels, 1 of the palette's 256 colours");
    const int oneNearest = NearestEntries({qRgb(250, 98, 7)}, palette).front();
    EXPECT_EQ(view->Used(), std::bitset<256>().set(static_cast<std::size_t>(oneNearest)));
    QTest::qWait(100);
    EXPECT_EQ(view->Used().count(), 1u);
}

// The toggle picks out the pixels whose colour the palette lacks, muting
// every other, and the line under the picture counts them.
TEST_F(TextureViewTest, MarkColoursThePaletteLacksMutesTheOthersAndCountsThem)
{
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 102, 0));  // entry 41 exactly
    image.setPixel(1, 0, qRgb(250, 98, 7));   // not in the palette
    image.setPixel(2, 0, qRgb(250, 98, 7));
    TextureView* view = OpenView();
    OpenBmp("p.png", Png(image));
    auto* mark = view->findChild<QAction*>("mMarkLacking");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->text(), "Mark Colours the Palette Lacks");
    EXPECT_TRUE(mark->isCheckable());
    EXPECT_FALSE(mark->isChecked());
    EXPECT_EQ(view->Readout(), "3 \u00D7 1 pixels, 1 of the palette's 256 colours");
    QTest::mouseClick(view->findChild<QToolButton*>("mMarkLackingButton"), Qt::LeftButton);
    EXPECT_TRUE(mark->isChecked());
    EXPECT_EQ(view->LackingPixels(), 2u);
    EXPECT_EQ(view->Readout(),
              "3 \u00D7 1 pixels, 1 of the palette's 256 colours; 2 pixels have colours the palette lacks");
    QImage shown = view->Canvas()->Picture();
    EXPECT_NE(shown.pixel(0, 0), qRgb(255, 102, 0));
    EXPECT_EQ(shown.pixel(1, 0), qRgb(250, 98, 7));
    EXPECT_EQ(shown.pixel(2, 0), qRgb(250, 98, 7));
    // Pointing at a swatch picks out its pixels; leaving it, the marks again.
    view->Swatches()->hovered(41);
    EXPECT_EQ(view->Canvas()->Picture().pixel(0, 0), qRgb(255, 102, 0));
    view->Swatches()->hovered(-1);
    EXPECT_EQ(view->Canvas()->Picture(), shown);
    // The marks follow the picture: a texture's colours are all the palette's.
    OpenTexture(TestTexture());
    EXPECT_EQ(view->Readout(),
              "256 \u00D7 256 pixels, 256 of the palette's 256 colours; no pixel has a colour the palette lacks");
    OpenBmp("p.png", Png(image));
    QTest::mouseClick(view->findChild<QToolButton*>("mMarkLackingButton"), Qt::LeftButton);
    EXPECT_FALSE(mark->isChecked());
    EXPECT_EQ(view->Canvas()->Picture(), image);
    EXPECT_EQ(view->Readout(), "3 \u00D7 1 pixels, 1 of the palette's 256 colours");
}

// A picture too large to read its pixels' numbers is shown without them,
// saying so; one too large for the memory left to show is no crash.
TEST_F(TextureViewTest, APictureTooLargeForItsNumbersIsShownWithoutThem)
{
    TextureView* view = OpenView();
    {
        QImage large(4097, 4096, QImage::Format_Indexed8);
        large.setColorTable(ColourTable(std::vector<Colour>(256)));
        large.fill(0);
        view->SetPicture(large);
    }
    EXPECT_EQ(view->Readout(),
              "4097 \u00D7 4096 pixels, over 16,777,216 pixels, too many to read their palette numbers");
    EXPECT_EQ(view->Used(), std::bitset<256>());
    QImage limit(4096, 4096, QImage::Format_Indexed8);
    limit.setColorTable(ColourTable(state.HeaderTemplate.Palette()));
    limit.fill(41);
    view->SetPicture(limit);
    EXPECT_EQ(view->Readout().section(',', 0, 0), "4096 \u00D7 4096 pixels");
    EXPECT_EQ(view->Readout().section(',', 1), " 1 of the palette's 256 colours");
    if (!MemoryCap::Possible())
        GTEST_SKIP() << "a sanitizer's runtime needs large mappings";
    view->SetPicture(QImage());
    QImage huge(11000, 11000, QImage::Format_Indexed8);
    ASSERT_FALSE(huge.isNull());
    huge.setColorTable(ColourTable(std::vector<Colour>(256)));
    {
        const MemoryCap cap(std::size_t(64) << 20);
        view->SetPicture(huge);
    }
    EXPECT_EQ(view->Readout(), "11000 \u00D7 11000 pixels, too large for the memory left to show it");
}

TEST_F(TextureViewTest, RemembersPlaceSizeAndZoom)
{
    OpenTexture(TestTexture());
    TextureView* view = OpenView();
    view->setGeometry(QRect(QPoint(40, 50), QSize(520, 430)));
    view->SetZoom(6);
    view->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->TextureWindow(); }));
    // Kept in the one settings file, beside what the main window keeps.
    EXPECT_EQ(QSettings(QString::fromStdString(config / "pelvane.conf"), QSettings::IniFormat)
                  .value(QStringLiteral("TextureView/zoom"))
                  .toInt(),
              6);

    view = OpenView();
    EXPECT_EQ(view->geometry(), QRect(QPoint(40, 50), QSize(520, 430)));
    EXPECT_EQ(view->Zoom(), 6);
    EXPECT_FALSE(view->Fitting());
    view->Fit();
    view->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->TextureWindow(); }));
    view = OpenView();
    EXPECT_TRUE(view->Fitting());
}

TEST_F(TextureViewTest, NothingIsClippedAt1xOr16x)
{
    // The longest readout there is: a picture with a palette of its own.
    BitmapLayout layout = LayoutOf(40, 8, BiRgb, 256, false);
    Picture picture(1024, Bytes(1024, 200));
    OpenBmp("own.bmp", Bitmap(layout, picture));
    TextureView* view = OpenView();
    for (const int zoom : {1, 16}) {
        SCOPED_TRACE(zoom);
        view->SetZoom(zoom);
        Hover(view, {1023, 1023});
        ASSERT_TRUE(view->Readout().startsWith("x 1023, y 1023: number 200 of its own palette, RGB "));
        QApplication::processEvents();
        const QRect window = view->rect();
        for (QWidget* child : view->findChildren<QWidget*>()) {
            if (!child->isVisible() || child->parentWidget() != view)
                continue;
            const QRect place(child->mapTo(view, QPoint(0, 0)), child->size());
            EXPECT_TRUE(window.contains(place)) << child->objectName().toStdString();
            // Every button and label as large as its text needs.
            const auto* label = qobject_cast<QLabel*>(child);
            if (label && label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << child->objectName().toStdString();
            } else if (label || qobject_cast<QToolButton*>(child)) {
                EXPECT_GE(child->width(), child->sizeHint().width()) << child->objectName().toStdString();
            }
        }
        // Swatches and view side by side, apart.
        const QRect swatches(view->Swatches()->mapTo(view, QPoint(0, 0)), view->Swatches()->size());
        const QRect scroller(view->Scroller()->mapTo(view, QPoint(0, 0)), view->Scroller()->size());
        EXPECT_FALSE(swatches.intersects(scroller));
        EXPECT_EQ(view->Swatches()->size(), QSize(257, 257));
    }
}

// A template whose palette is black but for entries 0, 1 and 255.
Bytes ExportHeader()
{
    tools::Palette palette{};
    palette[0] = {1, 2, 3};
    palette[1] = {255, 102, 0};
    palette[255] = {10, 20, 30};
    return tools::MakeHeader(256, 256, palette);
}

// The files written out by hand; the 253 black entries between are alike.
// A GIMP palette is named after its file.
Bytes Expected(PaletteFormat format, const std::string& name = "ours")
{
    std::string text;
    switch (format) {
    case PaletteFormat::Gimp:
        text = "GIMP Palette\nName: " + name + "\nColumns: 16\n#\n  1   2   3\tIndex 0\n255 102   0\tIndex 1\n";
        for (int i = 2; i < 255; ++i)
            text += "  0   0   0\tIndex " + std::to_string(i) + "\n";
        text += " 10  20  30\tIndex 255\n";
        break;
    case PaletteFormat::Jasc:
        text = "JASC-PAL\r\n0100\r\n256\r\n1 2 3\r\n255 102 0\r\n";
        for (int i = 2; i < 255; ++i)
            text += "0 0 0\r\n";
        text += "10 20 30\r\n";
        break;
    case PaletteFormat::Act: {
        Bytes act = {1, 2, 3, 255, 102, 0};
        act.resize(255 * 3, 0);
        act.insert(act.end(), {10, 20, 30});
        return act;
    }
    }
    return Bytes(text.begin(), text.end());
}

struct ExportCase {
    const char* file;
    PaletteFormat format;
    const char* name = "ours";
};
const ExportCase ExportCases[] = {
    {"ours.gpl", PaletteFormat::Gimp},
    {"ours.pal", PaletteFormat::Jasc},
    {"ours.act", PaletteFormat::Act},
    {"ours.GPL", PaletteFormat::Gimp},
    {"ours.v2.gpl", PaletteFormat::Gimp, "ours.v2"},
    {".gpl", PaletteFormat::Gimp, ".gpl"},
    // A name's control characters would end the name's line early.
    {"two\nlines\r.gpl", PaletteFormat::Gimp, "two lines "},
};

TEST_F(TextureViewTest, EscapeClosesIt)
{
    QPointer<TextureView> view = OpenView();
    ASSERT_TRUE(view);
    Press(view, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isNull(); }));
    EXPECT_EQ(form->TextureWindow(), nullptr);
}

// Export Palette proposes a GIMP palette named after the file on show, in
// its folder; nothing on show proposes no name.
TEST_F(TextureViewTest, ExportPaletteProposesANameAfterTheFileOnShow)
{
    struct Case {
        const char* open;  // nothing for none
        bool texture;
        const char* proposed;
    };
    const Case cases[] = {
        {nullptr, false, ""},
        {"demo.0af", true, "demo.0af.gpl"},
        {"painted.bmp", false, "painted.gpl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        if (c.open) {
            const std::string path = c.texture ? Put(c.open, TestTexture())
                                               : Put(c.open, TextureToBitmap(TestHeader(), TestTexture()));
            prompter.Answer({path});
            ASSERT_TRUE(Choose(c.texture ? "mTexOpen" : "mBMPopen"));
        }
        prompter.Answer({""});
        ASSERT_TRUE(Choose("mPalExport"));
        const FileDialogRequest& request = prompter.requests.back();
        EXPECT_EQ(request.fileName, c.proposed);
        if (c.open) {
            EXPECT_EQ(request.folder.toStdString(), folder.path());
        }
    }
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(TextureViewTest, ExportPaletteWritesEachFormatByteForByte)
{
    state.HeaderTemplate = HeaderTemplate(ExportHeader(), folder / "header2");
    for (const ExportCase& c : ExportCases) {
        SCOPED_TRACE(c.file);
        WriteFile(folder / c.file, Bytes(5000, 'o'));  // an older, longer file goes whole
        prompter.Answer({folder / c.file});
        ASSERT_TRUE(Choose("mPalExport"));
        EXPECT_EQ(ReadFile(folder / c.file), Expected(c.format, c.name));
        const FileDialogRequest& request = prompter.requests.back();
        EXPECT_EQ(request.dialog, "CommonDialog2");
        EXPECT_EQ(request.kind, FileDialogRequest::Kind::Save);
        EXPECT_EQ(request.title, "Export Palette");
        EXPECT_EQ(request.filter, "GIMP palette (*.gpl) |*.gpl|JASC palette, Paint Shop Pro (*.pal) |*.pal|"
                                  "Adobe colour table (*.act) |*.act");
        EXPECT_EQ(request.extension, FileDialogRequest::Extension::FromFilter);
    }
    EXPECT_TRUE(prompter.messages.empty());

    // A name of no palette format writes nothing and says why.
    prompter.Answer({folder / "ours.txt"});
    ASSERT_TRUE(Choose("mPalExport"));
    EXPECT_FALSE(Exists(folder / "ours.txt"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title, "I/O Error");
    EXPECT_EQ(prompter.messages[0].text,
              QString::fromStdString("Error 22: Export palette \"" + folder / "ours.txt"
                                     + "\": a palette file's name ends in .gpl (GIMP), .pal (JASC) or .act (Adobe)"));
    // A cancelled dialog writes nothing either.
    prompter.Answer({""});
    ASSERT_TRUE(Choose("mPalExport"));
    EXPECT_EQ(prompter.messages.size(), 1u);
}

TEST(PaletteExport, HeaderCommandWritesEachFormatByteForByte)
{
    TempFolder folder;
    WriteFile(folder / "header2", ExportHeader());
    for (const ExportCase& c : ExportCases) {
        SCOPED_TRACE(c.file);
        std::ostringstream out, err;
        EXPECT_EQ(tools::RunHeaderCommand({"--export-palette", folder / c.file, folder / "header2"}, out, err), 0);
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(ReadFile(folder / c.file), Expected(c.format, c.name));
    }
    // Without TEMPLATE, the one pelvane finds: here the user's installed one.
    const DataFolders folders{folder / "data", {}};
    WriteFile(folder / "installed", ExportHeader());
    std::filesystem::create_directories(folder / "data/pelvane");
    std::filesystem::rename(folder / "installed", folder / "data/pelvane/header2");
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::create_directory(folder / "elsewhere");
    std::filesystem::current_path(folder / "elsewhere");
    std::ostringstream out, err;
    const int status = tools::RunHeaderCommand({"--export-palette", folder / "found.act"}, out, err, folders);
    std::filesystem::current_path(here);
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_EQ(ReadFile(folder / "found.act"), Expected(PaletteFormat::Act));

    BitmapLayout deep = LayoutOf(40, 24, BiRgb, 0);
    deep.width = deep.height = 32;
    WriteFile(folder / "deep.bmp", BitmapFile(deep, Bytes(32 * 32 * 3, 0)));
    struct Refusal {
        std::vector<std::string> args;
        int status;
        std::string firstLine;
    };
    const Refusal refusals[] = {
        {{"--export-palette", folder / "x.txt", folder / "header2"}, 1,
         "pelvane-header: Export palette \"" + folder / "x.txt"
             + "\": a palette file's name ends in .gpl (GIMP), .pal (JASC) or .act (Adobe)"},
        {{"--export-palette", folder / "x.gpl", folder / "deep.bmp"}, 1,
         "pelvane-header: \"" + folder / "deep.bmp"
             + "\" cannot be the header template: it is the header of a bitmap of 24 bits per pixel; a texture needs 8"},
        {{"--export-palette", folder / "x.gpl", folder / "missing"}, 1,
         "pelvane-header: \"" + folder / "missing" + "\" cannot be the header template: there is no such file"},
        {{"--export-palette"}, 2, "pelvane-header: --export-palette needs a value"},
        {{"--export-palette", folder / "x.gpl", "--size", "64x64"}, 2,
         "pelvane-header: --export-palette reads a template; --size, --palette-from and --install make one"},
    };
    for (const Refusal& r : refusals) {
        std::ostringstream rout, rerr;
        EXPECT_EQ(tools::RunHeaderCommand(r.args, rout, rerr, folders), r.status);
        EXPECT_EQ(rerr.str().substr(0, rerr.str().find('\n')), r.firstLine);
    }
    EXPECT_FALSE(Exists(folder / "x.gpl"));
    EXPECT_FALSE(Exists(folder / "x.txt"));
}

}  // namespace

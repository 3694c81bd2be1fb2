// The aircraft gallery through its real window: filling, picking with the
// mouse, refilling, and the failures of a pick.
#include <cerrno>
#include <filesystem>
#include <utility>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "BitmapWriter.h"
#include "GuiTestSupport.h"
#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "gallery/Form3.h"
#include "widgets/ElidedLabel.h"
#include "widgets/PictureBox.h"
#include "tools/BitmapHeader.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

class GalleryTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        std::filesystem::create_directory(folder / "planes");
    }
    // Writes `count` textures base.0af, base.1af, ... into planes/.
    void WriteAircraft(const std::string& base, int count, int first = 0)
    {
        for (int slot = first; slot < first + count; ++slot)
            WriteFile(folder / ("planes/" + base + SlotSuffix(slot)), TestTexture(static_cast<unsigned char>(slot * 20)));
    }
    void OpenTextureFrom(const std::string& path)
    {
        prompter.Answer({path});
        EXPECT_TRUE(Choose("mTexOpen"));
    }
    Form3* ShowAircraft(const std::string& chosen)
    {
        prompter.Answer({chosen});
        EXPECT_TRUE(Choose("mAirShow"));
        return form->Gallery();
    }
    QStringList Captions(Form3* gallery) const
    {
        QStringList captions;
        for (int slot = 0; slot < Form3::SlotCount; ++slot)
            captions << gallery->Caption(slot)->FullText();
        return captions;
    }
    int FilledSlots(Form3* gallery) const
    {
        int filled = 0;
        for (int slot = 0; slot < Form3::SlotCount; ++slot)
            filled += !gallery->Picture(slot)->Picture().isNull();
        return filled;
    }
    QStringList Expected(const QString& name, int count) const
    {
        QStringList captions;
        for (int slot = 0; slot < Form3::SlotCount; ++slot)
            captions << (slot < count ? name + QStringLiteral(".%1af").arg(slot) : QString());
        return captions;
    }
};

TEST_F(GalleryTest, WindowAsDesigned)
{
    WriteAircraft("cessna", 10);
    Form3* gallery = ShowAircraft(folder / "planes/cessna.0af");
    ASSERT_NE(gallery, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery));
    EXPECT_EQ(gallery->windowTitle(), "Aircraft textures");
    EXPECT_EQ(gallery->windowFlags(), Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                                          | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    EXPECT_EQ(gallery->geometry(), QRect(381, 103, 455, 239));
    EXPECT_EQ(gallery->size(), QSize(455, 239));
    EXPECT_EQ(gallery->minimumSize(), gallery->maximumSize());
    EXPECT_FALSE(gallery->isModal());
    EXPECT_EQ(gallery->findChild<QPushButton*>("Command1")->text(), "Exit");
    EXPECT_EQ(gallery->findChild<QPushButton*>("Command1")->geometry(), QRect(384, 208, 57, 25));
    // Two rows of five boxes, 81 x 65 pixels each, the labels under them.
    for (int slot = 0; slot < Form3::SlotCount; ++slot) {
        const QRect box = gallery->Picture(slot)->geometry();
        EXPECT_EQ(gallery->Picture(slot)->objectName(), QStringLiteral("Image%1").arg(slot + 1));
        EXPECT_EQ(box, QRect(8 + 88 * (slot % 5), slot < 5 ? 16 : 112, 81, 65)) << slot;
        EXPECT_EQ(gallery->Caption(slot)->objectName(), QStringLiteral("Label%1").arg(slot + 1));
        EXPECT_EQ(gallery->Caption(slot)->pos(), QPoint(box.x(), slot < 5 ? 88 : 184)) << slot;
        EXPECT_EQ(gallery->Caption(slot)->alignment(), Qt::AlignLeft | Qt::AlignTop) << slot;
    }
    const QSize labelSizes[] = {{81, 17}, {81, 17}, {81, 17}, {81, 17}, {73, 17},
                                {89, 17}, {81, 17}, {81, 25}, {81, 25}, {81, 25}};
    for (int slot = 0; slot < Form3::SlotCount; ++slot)
        EXPECT_EQ(gallery->Caption(slot)->size(), labelSizes[slot]) << slot;
}

TEST_F(GalleryTest, ThumbnailsStretchTheWholeTextureOverTheBox)
{
    // Left half colour 10, right half colour 200: stretched, the box's right
    // edge shows the right half.
    Bytes texture(256 * 256);
    for (std::size_t i = 0; i < texture.size(); ++i)
        texture[i] = i % 256 < 128 ? 10 : 200;
    WriteFile(folder / "planes/halves.0af", texture);
    Form3* gallery = ShowAircraft(folder / "planes/halves.0af");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery));
    const QImage shot = gallery->Picture(0)->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(81, 65));
    const QImage& picture = gallery->Picture(0)->Picture();
    EXPECT_EQ(shot.pixelColor(2, 32), picture.pixelColor(0, 0));
    EXPECT_EQ(shot.pixelColor(78, 32), picture.pixelColor(255, 0));
    EXPECT_NE(picture.pixelColor(0, 0), picture.pixelColor(255, 0));
}

TEST_F(GalleryTest, FullAircraftFillsEverySlot)
{
    WriteAircraft("cessna", 10);
    Form3* gallery = ShowAircraft(folder / "planes/cessna.0af");
    EXPECT_EQ(gallery->Base(), folder / "planes/cessna");
    EXPECT_EQ(Captions(gallery), Expected("cessna", 10));
    EXPECT_EQ(FilledSlots(gallery), 10);
    EXPECT_TRUE(ScratchFolderEmpty());
    EXPECT_TRUE(prompter.messages.empty());
}

// A short slot after nine full ones, whose pictures the memory held just
// before: its missing rows are colour 0.
TEST_F(GalleryTest, AShortTextureShowsColour0WhereItEnds)
{
    WriteAircraft("cessna", 9);
    WriteFile(folder / "planes/cessna.9af", Bytes(300, 1));
    Form3* gallery = ShowAircraft(folder / "planes/cessna.0af");
    ASSERT_EQ(FilledSlots(gallery), 10);
    const QImage& shown = gallery->Picture(9)->Picture();
    ASSERT_EQ(shown.size(), QSize(256, 256));
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < 65536; ++i)
        wrong += shown.pixelIndex(static_cast<int>(i % 256), static_cast<int>(255 - i / 256)) != (i < 300);
    EXPECT_EQ(wrong, 0u);
}

TEST_F(GalleryTest, FillStopsQuietlyAtTheFirstMissingTexture)
{
    struct Case {
        const char* base;
        int first, count;  // the textures on disk
        int filled;        // the slots the gallery fills
    };
    // "broken" has all ten, but its .4af is empty: the template alone,
    // which decodes to nothing.
    WriteAircraft("broken", 10);
    WriteFile(folder / "planes/broken.4af", {});
    for (const Case c : {Case{"four", 0, 4, 4}, Case{"nozero", 1, 9, 0}, Case{"broken", 0, 0, 4}}) {
        SCOPED_TRACE(c.base);
        WriteAircraft(c.base, c.count, c.first);
        Form3* gallery = ShowAircraft(folder / ("planes/" + std::string(c.base) + SlotSuffix(c.first)));
        EXPECT_EQ(Captions(gallery), Expected(c.base, c.filled));
        EXPECT_EQ(FilledSlots(gallery), c.filled);
        EXPECT_TRUE(prompter.messages.empty());
        EXPECT_TRUE(ScratchFolderEmpty());
    }
}

// A texture too large for the memory left ends the gallery there, quietly.
TEST_F(GalleryTest, FillStopsQuietlyWhereMemoryRunsOut)
{
    if (!MemoryCap::Possible())
        GTEST_SKIP() << "a sanitizer's runtime cannot run with its memory capped";
    WriteAircraft("cessna", 10);
    std::filesystem::resize_file(folder / "planes/cessna.3af", 200 << 20);
    Form3* gallery = nullptr;
    {
        const MemoryCap cap(64 << 20);
        gallery = ShowAircraft(folder / "planes/cessna.0af");
    }
    EXPECT_EQ(Captions(gallery), Expected("cessna", 3));
    EXPECT_EQ(FilledSlots(gallery), 3);
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(GalleryTest, AnyOfTheTenFilesGivesTheSameGallery)
{
    WriteAircraft("cessna", 10);
    Form3* gallery = ShowAircraft(folder / "planes/cessna.5af");
    EXPECT_EQ(gallery->Base(), folder / "planes/cessna");
    EXPECT_EQ(Captions(gallery), Expected("cessna", 10));
}

TEST_F(GalleryTest, FourCharactersAreCutWhateverTheExtension)
{
    // "cessna.0afx" loses its last four characters, "0afx", not ".0afx".
    WriteAircraft("cessna.", 10);
    Form3* gallery = ShowAircraft(folder / "planes/cessna.0afx");
    EXPECT_EQ(gallery->Base(), folder / "planes/cessna.");
    EXPECT_EQ(Captions(gallery), Expected("cessna.", 10));
}

TEST_F(GalleryTest, ACancelOrATooShortNameChangesNothing)
{
    for (const std::string name : {"", "a", "abc"}) {
        ShowAircraft(name);
        EXPECT_EQ(form->Gallery(), nullptr) << name;
    }
    // Four characters are the shortest name with an extension to cut.
    struct Case {
        std::string name, base;
    };
    for (const Case& c : {Case{"a.0a", ""}, Case{"b.0af", "b"}, Case{"ab.0af", "ab"}}) {
        ASSERT_NE(ShowAircraft(c.name), nullptr) << c.name;
        EXPECT_EQ(form->Gallery()->Base(), c.base);
        EXPECT_EQ(Captions(form->Gallery()), Expected("", 0)) << "there is no such aircraft here";
    }
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(GalleryTest, FillLeavesTheCurrentImageAlone)
{
    const std::string texture = Put("main.r8", TestTexture(99));
    prompter.Answer({texture});
    Choose("mTexOpen");
    const Bytes image = CurrentImage();
    WriteAircraft("cessna", 10);
    ShowAircraft(folder / "planes/cessna.0af");
    EXPECT_EQ(CurrentImage(), image);

    prompter.Answer({folder / "saved.r8"});
    Choose("mTexSave");
    EXPECT_EQ(ReadFile(folder / "saved.r8"), TestTexture(99));
}

TEST_F(GalleryTest, APickLoadsTheSlotIntoTheMainWindowReadyToSave)
{
    WriteAircraft("cessna", 10);
    Form3* gallery = ShowAircraft(folder / "planes/cessna.0af");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery));
    const QString status = form->StatusText();

    RealDoubleClick(gallery->Picture(2));
    Bytes slot2 = TestHeader();
    const Bytes texture2 = ReadFile(folder / "planes/cessna.2af");
    slot2.insert(slot2.end(), texture2.begin(), texture2.end());
    EXPECT_EQ(CurrentImage(), slot2);
    EXPECT_TRUE(SavesEnabled());
    EXPECT_EQ(form->View()->Picture().size(), QSize(256, 256));

    // The document and the status strip name the file shown; the gallery
    // stays as it was.
    EXPECT_EQ(CurrentPath(), folder / "planes/cessna.2af");
    EXPECT_NE(form->StatusText(), status);
    EXPECT_EQ(form->StatusText().toStdString(), folder / "planes/cessna.2af");
    EXPECT_TRUE(preferences.RecentFiles().isEmpty()) << "the gallery lists its files already";
    EXPECT_TRUE(gallery->isVisible());
    EXPECT_EQ(Captions(gallery), Expected("cessna", 10));
    EXPECT_TRUE(ScratchFolderEmpty());

    // The picked texture can be saved either way.
    prompter.Answer({folder / "two.bmp", folder / "two.r8"});
    Choose("mBMPSave");
    Choose("mTexSave");
    EXPECT_EQ(ReadFile(folder / "two.bmp"), slot2);
    EXPECT_EQ(ReadFile(folder / "two.r8"), texture2);
    EXPECT_TRUE(prompter.messages.empty());
}

// A pick loads the aircraft the gallery shows, also once the main window
// has opened a file of another aircraft.
TEST_F(GalleryTest, APickLoadsFromTheAircraftShown)
{
    WriteAircraft("cessna", 10);
    for (int slot = 0; slot < 10; ++slot)
        WriteFile(folder / ("planes/piper" + SlotSuffix(slot)), TestTexture(7));
    Form3* gallery = ShowAircraft(folder / "planes/cessna.0af");
    prompter.Answer({folder / "planes/piper.2af"});
    ASSERT_TRUE(Choose("mTexOpen"));
    RealDoubleClick(gallery->Picture(2));
    EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), ReadFile(folder / "planes/cessna.2af")));
    EXPECT_EQ(gallery->Base(), folder / "planes/cessna");
}

// Every slot, clicked once and double-clicked as a real mouse does: slots
// 0 to 7 are picked by the double click, 8 and 9 by the single click, and
// each pick happens once: it loads the slot's texture.
TEST_F(GalleryTest, EachSlotIsPickedOnceByItsOwnClick)
{
    WriteAircraft("cessna", 10);
    Form3* gallery = ShowAircraft(folder / "planes/cessna.0af");
    // Each load decodes the slot anew: the view's picture is another one.
    qint64 shown = form->View()->Picture().cacheKey();
    const auto picked = [this, &shown] {
        const qint64 now = form->View()->Picture().cacheKey();
        return std::exchange(shown, now) != now;
    };
    for (int slot = 0; slot < Form3::SlotCount; ++slot) {
        SCOPED_TRACE(slot);
        const bool singleClickSlot = slot >= 8;

        QTest::mouseClick(gallery->Picture(slot), Qt::LeftButton);
        EXPECT_EQ(picked(), singleClickSlot);

        RealDoubleClick(gallery->Picture(slot));
        EXPECT_TRUE(picked());
        EXPECT_EQ(form->StatusText().toStdString(), folder / ("planes/cessna" + SlotSuffix(slot)));

        // Other buttons pick nothing, nor a press whose release is outside.
        QTest::mouseClick(gallery->Picture(slot), Qt::RightButton);
        RealDoubleClick(gallery->Picture(slot), Qt::MiddleButton);
        QTest::mousePress(gallery->Picture(slot), Qt::LeftButton);
        QTest::mouseRelease(gallery->Picture(slot), Qt::LeftButton, {}, QPoint(-1, 10));
        QTest::mousePress(gallery->Picture(slot), Qt::LeftButton);
        QTest::mouseRelease(gallery->Picture(slot), Qt::LeftButton, {}, QPoint(81, 10));
        EXPECT_FALSE(picked());
    }
    EXPECT_TRUE(gallery->isVisible());
    EXPECT_TRUE(prompter.messages.empty());
}

// The gallery from the keyboard, with real key presses: the first texture
// has the focus, Tab goes from texture to texture, passing the empty slots
// by, and on to Edit Aircraft in Paint Program and Exit; the slot in focus wears a frame; Enter or Space
// picks it as its click would; Escape closes the window.
TEST_F(GalleryTest, KeysMoveThroughTheSlotsPickAndClose)
{
    WriteAircraft("cessna", 3);
    Form3* gallery = ShowAircraft(folder / "planes/cessna.0af");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery));
    QApplication::setActiveWindow(gallery);
    ASSERT_EQ(QApplication::activeWindow(), gallery);
    const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    EXPECT_EQ(focused(), "Image1");
    QStringList order;
    for (int i = 0; i < 5; ++i) {
        Press(QApplication::focusWidget(), Qt::Key_Tab);
        order << focused();
    }
    EXPECT_EQ(order, (QStringList{"Image2", "Image3", "EditAircraft", "Command1", "Image1"}));

    // The frame: the highlight colour along the edge of the slot in focus only.
    const auto edge = [gallery](int slot) {
        PictureBox* box = gallery->Picture(slot);
        return box->grab().toImage().pixelColor(0, box->height() / 2);
    };
    const QColor highlight = gallery->palette().color(QPalette::Highlight);
    EXPECT_EQ(edge(0), highlight);
    EXPECT_NE(edge(1), highlight);
    Press(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(edge(0), highlight);
    EXPECT_EQ(edge(1), highlight);

    Press(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), ReadFile(folder / "planes/cessna.1af")));
    EXPECT_EQ(form->StatusText().toStdString(), folder / "planes/cessna.1af");
    Press(gallery->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(focused(), "Image3");
    Press(gallery->focusWidget(), Qt::Key_Space);
    EXPECT_EQ(form->StatusText().toStdString(), folder / "planes/cessna.2af");
    EXPECT_TRUE(prompter.messages.empty());

    QPointer<Form3> open = gallery;
    Press(gallery, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull());
    EXPECT_EQ(form->Gallery(), nullptr);
}

// A pick whose file has gone since the fill says so; an empty slot picks
// nothing.
TEST_F(GalleryTest, APickOfAFileGoneSaysSoAndAnEmptySlotDoesNothing)
{
    WriteAircraft("cessna", 3);
    Form3* gallery = ShowAircraft(folder / "planes/cessna.0af");
    const std::string gone = folder / "planes/cessna.1af";
    std::filesystem::remove(gone);
    RealDoubleClick(gallery->Picture(1));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, QStringLiteral("Error 2: Cannot read \"%1\": No such file or directory")
                                             .arg(QString::fromStdString(gone)));
    prompter.messages.clear();

    for (int slot : {5, 9}) {
        RealDoubleClick(gallery->Picture(slot));
        QTest::mouseClick(gallery->Picture(slot), Qt::LeftButton);
    }
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(CurrentImage().empty());
    EXPECT_FALSE(SavesEnabled());
}

// The gallery follows its files, whoever writes them: our own Save as
// Texture, another program writing in place, a texture that appears, one
// that goes.
TEST_F(GalleryTest, TheGalleryFollowsItsFiles)
{
    WriteAircraft("cessna", 3);
    Form3* gallery = ShowAircraft(folder / "planes/cessna.0af");
    // The first texture byte is the bottom-left pixel.
    const auto firstPixel = [gallery](int slot) { return gallery->Picture(slot)->Picture().pixelIndex(0, 255); };
    ASSERT_EQ(firstPixel(1), 20);

    OpenTextureFrom(Put("other.r8", TestTexture(99)));
    prompter.Answer({folder / "planes/cessna.1af"});
    Choose("mTexSave");
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstPixel(1) == 99; }));

    WriteFile(folder / "planes/cessna.0af", TestTexture(77));
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstPixel(0) == 77; }));

    WriteFile(folder / "planes/cessna.3af", TestTexture(55));
    ASSERT_TRUE(QTest::qWaitFor([&] { return FilledSlots(gallery) == 4; }));
    EXPECT_EQ(firstPixel(3), 55);
    EXPECT_EQ(Captions(gallery), Expected("cessna", 4));

    std::filesystem::remove(folder / "planes/cessna.2af");
    ASSERT_TRUE(QTest::qWaitFor([&] { return FilledSlots(gallery) == 2; }));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(GalleryTest, APickThatCannotBeDecodedNamesTheSlotsFile)
{
    WriteAircraft("cessna", 10);
    Form3* gallery = ShowAircraft(folder / "planes/cessna.0af");
    const std::string path = folder / "planes/cessna.4af";
    WriteFile(path, {});  // the template alone decodes to nothing
    RealDoubleClick(gallery->Picture(4));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
              QStringLiteral("Error 481: \"%1\" cannot be decoded as a picture: its pixels end after 0 of the 65536 "
                             "bytes its size needs")
                  .arg(QString::fromStdString(path)));
    EXPECT_FALSE(SavesEnabled());
    EXPECT_TRUE(CurrentImage().empty());
    EXPECT_TRUE(ScratchFolderEmpty());
}

// Aircraft packages sometimes ship a slot that is a bitmap already: it is
// shown as that bitmap, and picked as Open BMP would load it.
TEST_F(GalleryTest, ASlotThatIsABitmapIsShownAndPickedAsThatBitmap)
{
    WriteAircraft("cessna", 10);
    BitmapLayout layout;
    layout.infoHeaderSize = 124;
    for (const auto& entry : tools::RampPalette())
        layout.palette.push_back({entry.red, entry.green, entry.blue});
    Picture picture(256, Bytes(256));
    for (std::size_t y = 0; y < 256; ++y)
        for (std::size_t x = 0; x < 256; ++x)
            picture[y][x] = static_cast<unsigned char>(16 + (x / 16 + y) % 200);
    const Bytes bitmap = Bitmap(layout, picture);
    WriteFile(folder / "planes/cessna.3af", bitmap);

    Form3* gallery = ShowAircraft(folder / "planes/cessna.0af");
    EXPECT_EQ(FilledSlots(gallery), 10);
    const QImage& thumbnail = gallery->Picture(3)->Picture();
    ASSERT_EQ(thumbnail.size(), QSize(256, 256));
    const Colour topLeft = layout.palette[picture[0][0]];
    EXPECT_EQ(thumbnail.pixel(0, 0), qRgb(topLeft.red, topLeft.green, topLeft.blue));

    RealDoubleClick(gallery->Picture(3));
    EXPECT_EQ(CurrentImage(), bitmap);
    prompter.Answer({folder / "three.r8"});
    Choose("mTexSave");
    EXPECT_EQ(ReadFile(folder / "three.r8"), Texture(picture));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(GalleryTest, ALongAircraftNameKeepsItsExtensionInTheLabel)
{
    const std::string base = std::string(60, 'w') + "-wing";
    WriteAircraft(base, 10);
    Form3* gallery = ShowAircraft(folder / ("planes/" + base + ".0af"));
    // As many w's as each label's width lets Liberation Sans show.
    const int shown[] = {3, 3, 3, 3, 2, 4, 3, 3, 3, 3};
    for (int slot = 0; slot < Form3::SlotCount; ++slot) {
        ElidedLabel* label = gallery->Caption(slot);
        const QString full = QString::fromStdString(base + SlotSuffix(slot));
        EXPECT_EQ(label->FullText(), full);
        EXPECT_EQ(label->toolTip(), full);
        EXPECT_EQ(label->text(), u'…' + QString(shown[slot], u'w') + QStringLiteral("-wing.%1af").arg(slot));
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
    }
}

TEST_F(GalleryTest, ShowingAgainRefillsTheOpenGalleryForTheNewAircraft)
{
    WriteAircraft("cessna", 10);
    WriteAircraft("piper", 3);
    Form3* gallery = ShowAircraft(folder / "planes/cessna.0af");
    EXPECT_EQ(ShowAircraft(folder / "planes/piper.0af"), gallery);  // the same window
    EXPECT_EQ(Captions(gallery), Expected("piper", 3));
    EXPECT_EQ(FilledSlots(gallery), 3);
}

TEST_F(GalleryTest, ExitClosesAndTheNextShowingCreatesItAnew)
{
    WriteAircraft("cessna", 10);
    Form3* gallery = ShowAircraft(folder / "planes/cessna.0af");
    QTest::mouseClick(gallery->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->Gallery(), nullptr);
    Form3* again = ShowAircraft(folder / "planes/cessna.0af");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Captions(again), Expected("cessna", 10));
}

TEST_F(GalleryTest, QuitClosesTheGallery)
{
    WriteAircraft("cessna", 10);
    ASSERT_NE(ShowAircraft(folder / "planes/cessna.0af"), nullptr);
    ASSERT_TRUE(Choose("mquit"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->Gallery(), nullptr);
    EXPECT_FALSE(form->isVisible());
}

}  // namespace

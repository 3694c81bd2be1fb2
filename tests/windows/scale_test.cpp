// The windows at twice the scale on a screen of 1600 x 1200 pixels, which
// leaves 800 x 600 to lay them out in: each opens whole within the
// screen's available area, the texture view with its palette on the screen.
// Run with QT_SCALE_FACTOR=2 on the offscreen platform's small screen.
#include <filesystem>

#include <QApplication>
#include <QScreen>
#include <QTest>

#include "GuiTestSupport.h"
#include "about/Form2.h"
#include "gallery/Form3.h"
#include "mainwindow/TemplateDialog.h"
#include "textureview/PaletteSwatches.h"
#include "textureview/TextureView.h"
#include "widgets/PictureBox.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

// The windows keep their places in the test's own settings file.
using ScaleTest = WindowTest;

TEST_F(ScaleTest, EveryWindowOpensWithinTheScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->devicePixelRatio(), 2) << "run with QT_SCALE_FACTOR=2";
    const QRect area = screen->availableGeometry();
    ASSERT_EQ(area.size(), QSize(800, 600));

    std::filesystem::create_directory(folder / "planes");
    for (int slot = 0; slot < Form3::SlotCount; ++slot)
        WriteFile(folder / ("planes/plane" + SlotSuffix(slot)), TestTexture());
    prompter.Answer({folder / "planes/plane.0af", folder / "planes/plane.0af"});
    ASSERT_TRUE(Choose("mTexOpen"));
    ASSERT_TRUE(Choose("mAirShow"));
    ASSERT_TRUE(Choose("mAbout"));
    ASSERT_TRUE(Choose("mTexView"));
    ASSERT_TRUE(Choose("mHeaderTemplate"));
    const std::initializer_list<QWidget*> windows = {form.get(), form->Gallery(), form->About(), form->TextureWindow(),
                                                     form->TemplateWindow()};
    for (QWidget* window : windows) {
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_TRUE(area.contains(window->frameGeometry()));
        EXPECT_EQ(window->screen(), screen);
    }
    // The fixed windows keep their designed sizes; only their places give way.
    EXPECT_EQ(form->Gallery()->size(), QSize(455, 239));
    EXPECT_EQ(form->About()->size(), QSize(382, 175));

    // The palette whole on the screen and in its window, the picture shown.
    TextureView* view = form->TextureWindow();
    const QRect swatches(view->Swatches()->mapToGlobal(QPoint(0, 0)), view->Swatches()->size());
    EXPECT_TRUE(area.contains(swatches));
    EXPECT_TRUE(view->geometry().contains(swatches));
    EXPECT_EQ(view->Swatches()->visibleRegion().boundingRect(), view->Swatches()->rect());
    EXPECT_TRUE(view->Fitting());
    EXPECT_GE(view->Zoom(), 1);

    // A place and size kept from a larger screen give way too.
    view->setGeometry(QRect(QPoint(700, 500), QSize(1200, 900)));
    view->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->TextureWindow(); }));
    ASSERT_TRUE(Choose("mTexView"));
    view = form->TextureWindow();
    ASSERT_TRUE(view && QTest::qWaitForWindowExposed(view));
    EXPECT_TRUE(area.contains(view->frameGeometry()));
    view->close();
}

}  // namespace

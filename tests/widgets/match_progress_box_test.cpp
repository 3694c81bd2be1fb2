// The progress box of a long colour match in a window, and its Cancel.
#include <chrono>

#include <QImage>
#include <QList>
#include <QObject>
#include <QProgressDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "picture/ColourMatch.h"
#include "widgets/MatchProgressBox.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

// The main window, whose child the box is.
class MatchProgressBoxTest : public WindowTest {};

// A long colour match in a window shows a progress box, whose Cancel
// stops the match.
TEST_F(MatchProgressBoxTest, ALongMatchCanBeCancelledInItsProgressBox)
{
    QImage painted(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            painted.setPixel(x, y, qRgb(x, y, (x * 7 + y) % 256));
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette << qRgb(i, i, i);
    MatchProgressBox box(form.get(), std::chrono::milliseconds(0));
    QTimer canceller;
    bool seen = false;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        if (auto* shown = form->findChild<QProgressDialog*>(QStringLiteral("MatchProgress")); shown && shown->isVisible()) {
            seen = true;
            shown->cancel();
        }
    });
    canceller.start(0);
    EXPECT_THROW(MatchPicture(painted, palette, Dithering::None, SearchOnAllCoresFrom, box.Progress()), MatchCancelled);
    EXPECT_TRUE(seen);
}

}  // namespace

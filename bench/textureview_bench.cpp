// The texture view over a 1024 x 1024 bitmap: one full paint of the view
// at 16x and fitted, the pointer moving over pixels and swatches; side by
// side with Qt copying a view's worth of pixels unscaled, the least a
// paint can cost.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSettings>

#include <benchmark/benchmark.h>

#include "core/Conversions.h"
#include "picture/Pictures.h"
#include "textureview/PaletteSwatches.h"
#include "widgets/PixelCanvas.h"
#include "textureview/TextureView.h"
#include "core/AppState.h"
#include "widgets/Prompter.h"
#include "app/Workspace.h"
#include "app/Preferences.h"
#include "tools/BitmapHeader.h"
#include "picture/Settings.h"

using namespace pelvane;

namespace {

constexpr int Side = 1024;

// A 1024 x 1024 texture of every palette entry, as the program decodes it.
QImage LargePicture(const Bytes& header)
{
    Bytes texture(static_cast<std::size_t>(Side) * Side);
    for (std::size_t i = 0; i < texture.size(); ++i)
        texture[i] = static_cast<unsigned char>((i % Side) * 7 + (i / Side) * 13);
    return DecodePicture(TextureToBitmap(header, texture), "large.r8");
}

// A shown view of the large picture at a size a desktop gives it.
class ShownView {
public:
    ShownView()
        : preferences_(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("pelvane"),
                                 QStringLiteral("pelvane"))
                           .fileName(),
                       std::string()),
          workspace_(state_, preferences_, prompter_),
          view_(workspace_, nullptr)
    {
        view_.setAttribute(Qt::WA_DeleteOnClose, false);
        view_.resize(1000, 800);
        view_.show();
        view_.SetPicture(LargePicture(state_.HeaderTemplate.Header()));
    }
    TextureView& view() { return view_; }
    // The part of the canvas that the scroll area shows.
    QRect Visible()
    {
        QWidget* viewport = view_.Scroller()->viewport();
        return QRect(view_.Canvas()->mapFrom(viewport, QPoint(0, 0)), viewport->size())
            .intersected(view_.Canvas()->rect());
    }

private:
    // The run's record, with a template of the large picture's size.
    static AppState LargeTemplate()
    {
        AppState state;
        state.HeaderTemplate = HeaderTemplate(tools::MakeHeader(Side, Side, tools::RampPalette()), "header2");
        return state;
    }

    AppState state_ = LargeTemplate();
    // Where bench_main puts the settings, out of the user's own.
    Preferences preferences_;
    QtPrompter prompter_;  // never asked: the view asks nothing
    Workspace workspace_;
    TextureView view_;
};

void PaintView(benchmark::State& state, bool fit)
{
    ShownView shown;
    if (fit)
        shown.view().Fit();
    else
        shown.view().SetZoom(16);
    QScrollArea* scroller = shown.view().Scroller();
    scroller->ensureVisible(Side * 8, Side * 8);  // the middle
    const QRect visible = shown.Visible();
    QImage target(visible.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        shown.view().Canvas()->render(&target, QPoint(), QRegion(visible));
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["zoom"] = shown.view().Zoom();
    state.counters["pixels"] = visible.width() * visible.height();
}

void BM_ViewPaintAt16x(benchmark::State& state)
{
    PaintView(state, false);
}
BENCHMARK(BM_ViewPaintAt16x)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ViewPaintFitted(benchmark::State& state)
{
    PaintView(state, true);
}
BENCHMARK(BM_ViewPaintFitted)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The peer: a view's worth of the picture's pixels copied as they are.
void BM_QtCopyViewOfPixels(benchmark::State& state)
{
    ShownView shown;
    const QImage picture = shown.view().Canvas()->Picture();
    const QRect visible = shown.Visible();
    QImage target(visible.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(QPoint(), picture, QRect(QPoint(), visible.size()));
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_QtCopyViewOfPixels)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The pointer moving from pixel to pixel at 16x: the readout and the
// swatch under it follow.
void BM_PointerOverPixels(benchmark::State& state)
{
    ShownView shown;
    shown.view().SetZoom(16);
    PixelCanvas* canvas = shown.view().Canvas();
    int x = 0;
    for (auto _ : state) {
        const QPointF at(8 + 16 * (x++ % 64), 8);
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }
}
BENCHMARK(BM_PointerOverPixels)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The pointer moving from swatch to swatch: every pixel of the picture is
// shown muted or not.
void BM_PointerOverSwatches(benchmark::State& state)
{
    ShownView shown;
    PaletteSwatches* swatches = shown.view().Swatches();
    int entry = 0;
    for (auto _ : state) {
        const QPointF at = QRectF(swatches->SwatchRect(entry++ % 256)).center();
        QMouseEvent move(QEvent::MouseMove, at, swatches->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(swatches, &move);
    }
}
BENCHMARK(BM_PointerOverSwatches)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

// Match colours and Match and dither on a 256x256 photograph and our own
// palette, beside Qt's own nearest colour (by RGB distance, what Match
// colours took before) on the same picture in the same run.
//
// The photograph is the middle of python3-skimage's astronaut.png
// (sudo apt-get install python3-skimage), or the file named by
// PELVANE_BENCH_PHOTO.
#include <cstdlib>

#include <QImage>
#include <QList>

#include <benchmark/benchmark.h>

#include "picture/ColourMatch.h"
#include "tools/BitmapHeader.h"

using namespace pelvane;

namespace {

QImage Photograph()
{
    const char* named = std::getenv("PELVANE_BENCH_PHOTO");
    const QImage whole(named ? named : "/usr/lib/python3/dist-packages/skimage/data/astronaut.png");
    if (whole.isNull())
        return whole;
    return whole.copy((whole.width() - 256) / 2, (whole.height() - 256) / 2, 256, 256)
        .convertToFormat(QImage::Format_RGB32);
}

QList<QRgb> OurPalette()
{
    QList<QRgb> palette;
    for (const Colour& entry : tools::RampPalette())
        palette << qRgb(entry.red, entry.green, entry.blue);
    return palette;
}

template <typename Match>
void Run(benchmark::State& state, Match match)
{
    static const QImage photograph = Photograph();
    static const QList<QRgb> palette = OurPalette();
    if (photograph.isNull()) {
        state.SkipWithError("no photograph: install python3-skimage or set PELVANE_BENCH_PHOTO");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(match(photograph, palette));
}

void BM_MatchColours(benchmark::State& state)
{
    Run(state, [](const QImage& picture, const QList<QRgb>& palette) {
        return MatchPicture(picture, palette, Dithering::None).numbers.size();
    });
}
BENCHMARK(BM_MatchColours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MatchAndDither(benchmark::State& state)
{
    Run(state, [](const QImage& picture, const QList<QRgb>& palette) {
        return MatchPicture(picture, palette, Dithering::WhereItHelps).numbers.size();
    });
}
BENCHMARK(BM_MatchAndDither)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QtNearestByRgb(benchmark::State& state)
{
    Run(state, [](const QImage& picture, const QList<QRgb>& palette) {
        return picture.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither).sizeInBytes();
    });
}
BENCHMARK(BM_QtNearestByRgb)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

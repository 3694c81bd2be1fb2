// Showing textures through the scratch file against Qt decoding the same
// bitmaps from memory, which is the limit.
#include <filesystem>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include "core/AppState.h"
#include "core/Conversions.h"
#include "core/Files.h"
#include "gallery/Form3.h"
#include "mainwindow/Look.h"
#include "mainwindow/PictureBox.h"
#include "mainwindow/Pictures.h"
#include "tools/BitmapHeader.h"
#include "tools/SampleTextures.h"

using namespace pelvane;

namespace {

// A work folder with a header template and the demo aircraft, for one run.
class Workplace {
public:
    Workplace()
    {
        folder_ = std::filesystem::temp_directory_path() / ("pelvane-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        ReplaceFile(folder_ / "header2", tools::MakeHeader(256, 256, tools::RampPalette()));
        for (int slot = 0; slot < 10; ++slot)
            ReplaceFile(folder_ / ("demo" + SlotSuffix(slot)), tools::AircraftTexture(slot));
        StartUp(state, folder_.string());
    }
    ~Workplace() { std::filesystem::remove_all(folder_); }
    std::string operator/(const std::string& name) const { return folder_ / name; }

    AppState state;

private:
    std::filesystem::path folder_;
};

// Open Texture's work once its dialog has given the name: read the texture,
// put the template in front, decode it through the scratch file, show it.
void BM_OpenTextureAndShow(benchmark::State& state)
{
    Workplace work;
    PictureBox view(QStringLiteral("Image1"), PictureBox::Sizing::OwnSize, nullptr);
    const std::string path = work / "demo.3af";
    for (auto _ : state) {
        const TextureFile file = ReadTextureFile(path, work.state.HeaderTemplate);
        view.SetPicture(DecodeThroughScratch(file.image, ScratchPath(work.state), path));
    }
}
BENCHMARK(BM_OpenTextureAndShow)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_QtDecodeFromMemory(benchmark::State& state)
{
    Workplace work;
    const Bytes bitmap = TextureToBitmap(work.state.HeaderTemplate, ReadWholeFile(work / "demo.3af"));
    for (auto _ : state) {
        QImage image = QImage::fromData(bitmap.data(), static_cast<int>(bitmap.size()));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QtDecodeFromMemory)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FillGallery(benchmark::State& state)
{
    Workplace work;
    work.state.AircraftBase = work / "demo";
    Form3 gallery(work.state, nullptr);
    for (auto _ : state)
        gallery.FillGallery();
}
BENCHMARK(BM_FillGallery)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_QtDecodeTenFromMemory(benchmark::State& state)
{
    Workplace work;
    std::vector<Bytes> bitmaps;
    for (int slot = 0; slot < 10; ++slot)
        bitmaps.push_back(TextureToBitmap(work.state.HeaderTemplate, ReadWholeFile(work / ("demo" + SlotSuffix(slot)))));
    for (auto _ : state)
        for (const Bytes& bitmap : bitmaps) {
            QImage image = QImage::fromData(bitmap.data(), static_cast<int>(bitmap.size()));
            benchmark::DoNotOptimize(image.constBits());
        }
}
BENCHMARK(BM_QtDecodeTenFromMemory)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    InstallFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Showing textures through the scratch file against Qt decoding the same
// bitmaps from memory, which is the limit.
#include <filesystem>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include "AppState.h"
#include "BitmapHeader.h"
#include "Conversions.h"
#include "Form1.h"
#include "Form3.h"
#include "PictureBox.h"
#include "Pictures.h"
#include "SampleTextures.h"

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
        std::filesystem::current_path(folder_);
        App = AppState{};
        StartUp();
    }
    ~Workplace() { std::filesystem::remove_all(folder_); }
    std::string operator/(const std::string& name) const { return folder_ / name; }

private:
    std::filesystem::path folder_;
};

class SilentPrompter : public Prompter {
    QString ChooseFile(QWidget*, const FileDialogRequest&) override { return {}; }
    void ShowMessage(QWidget*, const QString&, const QString&) override {}
};

void BM_OpenTextureThroughShowBuffer(benchmark::State& state)
{
    Workplace work;
    SilentPrompter prompter;
    Form1 form(prompter);
    for (auto _ : state) {
        App.ImageBuffer = TextureToBitmap(ReadWholeFile(work / "demo.3af"));
        ShowBuffer(form.View());
    }
}
BENCHMARK(BM_OpenTextureThroughShowBuffer)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_QtDecodeFromMemory(benchmark::State& state)
{
    Workplace work;
    const Bytes bitmap = TextureToBitmap(ReadWholeFile(work / "demo.3af"));
    for (auto _ : state) {
        QImage image = QImage::fromData(bitmap.data(), static_cast<int>(bitmap.size()));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QtDecodeFromMemory)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FillGallery(benchmark::State& state)
{
    Workplace work;
    SilentPrompter prompter;
    Form1 form(prompter);
    App.AircraftBase = work / "demo";
    Form3 gallery(form);
    for (auto _ : state)
        gallery.FillGallery();
}
BENCHMARK(BM_FillGallery)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_QtDecodeTenFromMemory(benchmark::State& state)
{
    Workplace work;
    std::vector<Bytes> bitmaps;
    for (int slot = 0; slot < 10; ++slot)
        bitmaps.push_back(TextureToBitmap(ReadWholeFile(work / ("demo" + SlotSuffix(slot)))));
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

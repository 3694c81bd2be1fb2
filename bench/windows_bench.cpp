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
#include "widgets/PictureBox.h"
#include "picture/Pictures.h"
#include "picture/TextureFromImage.h"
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

// A 256 x 256 bitmap of 24 bits a pixel, drawn in the template's colours,
// as a paint program saves a repainted texture.
Bytes TrueColourBitmap(const Bytes& headerTemplate)
{
    const Bytes texture = tools::AircraftTexture(3);
    const tools::Palette palette = tools::RampPalette();
    Bytes bitmap(54 + 256 * 256 * 3);
    std::copy(headerTemplate.begin(), headerTemplate.begin() + 54, bitmap.begin());
    const auto put32 = [&bitmap](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bitmap[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    };
    put32(2, static_cast<std::uint32_t>(bitmap.size()));
    put32(10, 54);
    bitmap[28] = 24;
    put32(34, 256 * 256 * 3);
    put32(46, 0);
    put32(50, 0);
    for (std::size_t i = 0; i < texture.size(); ++i) {
        const auto& colour = palette[texture[i]];
        bitmap[54 + 3 * i] = colour.blue;
        bitmap[54 + 3 * i + 1] = colour.green;
        bitmap[54 + 3 * i + 2] = colour.red;
    }
    return bitmap;
}

// Save as Texture's work once its question is answered "Match colours".
void BM_SaveAsTextureMatchingColours(benchmark::State& state)
{
    Workplace work;
    const Bytes bitmap = TrueColourBitmap(work.state.HeaderTemplate);
    for (auto _ : state) {
        const TextureAssessment assessment = AssessForTexture(bitmap, work.state.HeaderTemplate);
        MatchedTexture matched = TextureMatchingColours(bitmap, work.state.HeaderTemplate);
        benchmark::DoNotOptimize(matched.texture.data());
        benchmark::DoNotOptimize(&assessment);
    }
}
BENCHMARK(BM_SaveAsTextureMatchingColours)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_QtDecodeTrueColourFromMemory(benchmark::State& state)
{
    Workplace work;
    const Bytes bitmap = TrueColourBitmap(work.state.HeaderTemplate);
    for (auto _ : state) {
        QImage image = QImage::fromData(bitmap.data(), static_cast<int>(bitmap.size()));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QtDecodeTrueColourFromMemory)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

// Showing textures through the scratch file against Qt decoding the same
// bitmaps from memory, which is the limit.
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include <fstream>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "core/AppState.h"
#include "core/Conversions.h"
#include "core/FileReading.h"
#include "core/ReplaceFile.h"
#include "gallery/Form3.h"
#include "mainwindow/Form1.h"
#include "app/Preferences.h"
#include "app/Workspace.h"
#include "app/FileWatcher.h"
#include "widgets/Prompter.h"
#include "widgets/TextureQuestionBox.h"
#include "widgets/Look.h"
#include "widgets/PictureBox.h"
#include "picture/Pictures.h"
#include "picture/SaveAsTexture.h"
#include "picture/TextureLoader.h"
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
        // Replaced textures are kept here, out of the user's own history.
        state.HistoryFolder = (folder_ / "history").string();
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
    const TextureLoader loader(work.state.HeaderTemplate, work.state.ScratchFolder);
    const std::string path = work / "demo.3af";
    for (auto _ : state)
        view.SetPicture(loader.Load(path).picture);
}
BENCHMARK(BM_OpenTextureAndShow)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_QtDecodeFromMemory(benchmark::State& state)
{
    Workplace work;
    const Bytes bitmap = TextureToBitmap(work.state.HeaderTemplate.Header(), ReadWholeFile(work / "demo.3af"));
    for (auto _ : state) {
        QImage image = QImage::fromData(bitmap.data(), static_cast<int>(bitmap.size()));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QtDecodeFromMemory)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FillGallery(benchmark::State& state)
{
    Workplace work;
    Preferences preferences(QString::fromStdString(work / "pelvane.conf"), work / "edited-bitmaps");
    QtPrompter prompter;  // the fill asks nothing
    Workspace workspace(work.state, preferences, prompter);
    Form3 gallery(workspace, prompter, nullptr);
    for (auto _ : state)
        gallery.Fill(work / "demo");
}
BENCHMARK(BM_FillGallery)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_QtDecodeTenFromMemory(benchmark::State& state)
{
    Workplace work;
    std::vector<Bytes> bitmaps;
    for (int slot = 0; slot < 10; ++slot)
        bitmaps.push_back(TextureToBitmap(work.state.HeaderTemplate.Header(), ReadWholeFile(work / ("demo" + SlotSuffix(slot)))));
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

// Save as Texture's work on a repainted texture: decode, find each
// colour's number, write the texture.
void BM_SaveAsTextureMatchingColours(benchmark::State& state)
{
    Workplace work;
    const Bytes bitmap = TrueColourBitmap(work.state.HeaderTemplate.Header());
    const auto match = [](const TextureQuestion&) { return TextureAnswer::MatchColours; };
    for (auto _ : state) {
        TextureResult made = SaveAsTexture(bitmap, work.state.HeaderTemplate, nullptr, match);
        benchmark::DoNotOptimize(made.texture.data());
    }
}
BENCHMARK(BM_SaveAsTextureMatchingColours)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_QtDecodeTrueColourFromMemory(benchmark::State& state)
{
    Workplace work;
    const Bytes bitmap = TrueColourBitmap(work.state.HeaderTemplate.Header());
    for (auto _ : state) {
        QImage image = QImage::fromData(bitmap.data(), static_cast<int>(bitmap.size()));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QtDecodeTrueColourFromMemory)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Save as Texture's colours question on a photograph (python3-skimage's
// astronaut.png, or the file PELVANE_BENCH_PHOTO names) scaled to `side` x
// `side` pixels: from the bitmap's bytes to the question on screen, with
// its preview (on screen, and showing the default answer's texture), or
// without a preview, as a plain question box. Closing the box is not timed.
Bytes PhotographBitmap(int side)
{
    const char* named = std::getenv("PELVANE_BENCH_PHOTO");
    QImage photograph(named ? named : "/usr/lib/python3/dist-packages/skimage/data/astronaut.png");
    if (photograph.isNull())
        return {};
    photograph = photograph.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB888);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    photograph.save(&buffer, "BMP");
    return Bytes(data.begin(), data.end());
}

enum class Until { Shown, PreviewReady };

void QuestionAppears(benchmark::State& state, bool withPreview, Until until = Until::Shown)
{
    const int side = static_cast<int>(state.range(0));
    const Bytes bitmap = PhotographBitmap(side);
    if (bitmap.empty()) {
        state.SkipWithError("no photograph: install python3-skimage or set PELVANE_BENCH_PHOTO");
        return;
    }
    const HeaderTemplate headerTemplate(tools::MakeHeader(side, side, tools::RampPalette()), "header2");
    QtPrompter prompter;
    for (auto _ : state) {
        QElapsedTimer clock;
        double appeared = 0;
        // Looks for the box on screen, ready, then closes it.
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible())
                return;
            if (auto* preview = qobject_cast<TextureQuestionBox*>(box);
                preview && until == Until::PreviewReady && !preview->ShownIsReady())
                return;
            box->repaint();
            appeared = static_cast<double>(clock.nsecsElapsed()) / 1e9;
            poll.stop();
            box->close();
        });
        clock.start();
        poll.start();
        std::weak_ptr<TexturePreview> preview;
        SaveAsTexture(bitmap, headerTemplate, nullptr, [&](const TextureQuestion& question) {
            TextureQuestion asked = question;
            preview = question.preview;
            if (!withPreview)
                asked.preview.reset();
            return prompter.AskTexture(nullptr, asked, QStringLiteral("Save as Texture"));
        });
        state.SetIterationTime(appeared);
        // The texture being made when the box closed is finished on its
        // own thread; the next question is timed without it.
        while (!preview.expired())
            QThread::msleep(5);
    }
}

void BM_QuestionWithPreviewOnScreen(benchmark::State& state)
{
    QuestionAppears(state, true);
}
BENCHMARK(BM_QuestionWithPreviewOnScreen)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_QuestionWithPreviewMatched(benchmark::State& state)
{
    QuestionAppears(state, true, Until::PreviewReady);
}
BENCHMARK(BM_QuestionWithPreviewMatched)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_QuestionWithoutPreview(benchmark::State& state)
{
    QuestionAppears(state, false);
}
BENCHMARK(BM_QuestionWithoutPreview)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->UseManualTime();

// A prompter for a run with nobody at the screen: every dialog cancelled.
class NobodyPrompter : public Prompter {
public:
    QString ChooseFile(QWidget*, const FileDialogRequest&) override { return {}; }
    void ShowMessage(QWidget*, const QString&, const QString&) override {}
    int Ask(QWidget*, const QString&, const QString&, const QStringList&, int) override { return -1; }
    TextureAnswer AskTexture(QWidget*, const TextureQuestion&, const QString&) override { return TextureAnswer::Cancel; }
    std::optional<QString> AskText(QWidget*, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
};

// Edit in Paint Program's loop: from the paint program's save (a bitmap
// written in place) to the texture written back and the view showing it.
// It includes the watcher's quiet time, FileWatcher::DefaultQuietTime;
// BM_QuietTimeAlone below is that wait with nothing to do, so the
// difference is the loop's own work.
void BM_PaintSaveToView(benchmark::State& state)
{
    Workplace work;
    NobodyPrompter prompter;
    Preferences preferences(QString::fromStdString(work / "pelvane.conf"), work / "edited-bitmaps");
    preferences.SetPaintProgram(QStringLiteral("true"));
    Workspace workspace(work.state, preferences, prompter);
    Form1 form(workspace, prompter);
    const std::string texture = work / "demo.3af";
    form.OpenFile(texture);
    form.findChild<QAction*>(QStringLiteral("mEdit"))->trigger();
    Bytes painted = form.CurrentDocument().Image();
    unsigned char value = painted[HeaderSize];
    for (auto _ : state) {
        painted[HeaderSize] = ++value;
        {
            std::ofstream out(texture + ".bmp", std::ios::binary | std::ios::in | std::ios::out);
            out.write(reinterpret_cast<const char*>(painted.data()), static_cast<std::streamsize>(painted.size()));
        }
        while (form.CurrentDocument().Image()[HeaderSize] != value)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
BENCHMARK(BM_PaintSaveToView)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuietTimeAlone(benchmark::State& state)
{
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setInterval(FileWatcher::DefaultQuietTime);
    for (auto _ : state) {
        bool over = false;
        QObject::connect(&quiet, &QTimer::timeout, [&over] { over = true; });
        quiet.start();
        while (!over)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        quiet.disconnect();
    }
}
BENCHMARK(BM_QuietTimeAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

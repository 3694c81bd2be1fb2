// Which entry of the header template's palette each pixel of a picture
// stands for: what the view marks and highlights.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QImage>
#include <QList>

#include "core/Bitmap.h"
#include "core/Bytes.h"
#include "picture/ColourMatch.h"
#include "picture/ColourTable.h"

namespace pelvane {

// One number per pixel, rows top first, no padding. An 8-bit picture with
// the palette's own colours gives its colour numbers, as a texture holds
// them; any other picture gives the numbers Save as Texture's Match
// colours writes (MatchPicture without dithering): a colour the palette
// holds keeps its entry, any other takes the entry nearest by CIEDE2000.
// An empty palette gives nothing. Throws std::bad_alloc when memory runs
// out, and MatchCancelled when `progress` cancels a match.
Bytes TemplateNumbers(const QImage& picture, const QList<QRgb>& palette, const MatchProgress& progress = {});

// Whether TemplateNumbers only copies the picture's own numbers, which
// takes no longer than copying its pixels, rather than matching colours.
bool NumbersAreOwn(const QImage& picture, const QList<QRgb>& palette);

// A picture's numbers with what is counted of them: the pixels of each
// entry, and the pixels whose colour the palette lacks.
struct CountedNumbers {
    Bytes numbers;
    std::array<std::size_t, 256> counts{};
    std::size_t lacking = 0;
};
// `colours` is the picture in 32 bits (QImage::Format_RGB32); numbers as
// TemplateNumbers gives them, and throws as it does.
CountedNumbers CountNumbers(const QImage& picture, const QImage& colours, const QList<QRgb>& palette,
                            const MatchProgress& progress = {});
// Whether the colour of pixel `p` (counted from the top row's first) of
// `colours` is not its number's in the palette.
inline bool LacksColour(const QImage& colours, const QList<QRgb>& palette, const Bytes& numbers, std::size_t p)
{
    const QRgb colour = reinterpret_cast<const QRgb*>(colours.constBits())[p];
    return (colour & 0xFFFFFFu) != (palette[numbers[p]] & 0xFFFFFFu);
}

// Works out pictures' CountNumbers on a thread of its own, one picture at
// a time, so that a window that shows the picture goes on answering while
// millions of colours are matched. A newer picture cancels the work on the
// one before, which then stops within milliseconds (MatchProgress).
class NumbersWorker {
public:
    // The numbers of the picture started as `job`, told on the worker's
    // thread; none when memory ran out. A cancelled job tells nothing.
    using Done = std::function<void(std::uint64_t job, std::shared_ptr<CountedNumbers> numbers)>;

    explicit NumbersWorker(Done done);
    // Cancels the work and waits for its thread, which hears the cancel
    // within milliseconds.
    ~NumbersWorker();
    NumbersWorker(const NumbersWorker&) = delete;
    NumbersWorker& operator=(const NumbersWorker&) = delete;

    // Begins on the picture in place of any other. False when no thread
    // can be had: nothing is worked out then.
    bool Start(std::uint64_t job, const QImage& picture, const QImage& colours, const QList<QRgb>& palette);
    // Stops the work on the picture begun last, if any.
    void Cancel();

private:
    struct Job {
        std::uint64_t id;
        QImage picture, colours;
        QList<QRgb> palette;
    };
    void Run();

    Done done_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> next_;
    // The job still wanted; any other stops at its next look (0 for none).
    std::atomic<std::uint64_t> wanted_{0};
    bool ending_ = false;
    std::thread thread_;
};

// How the windows pick out some pixels: `colours` (QImage::Format_RGB32)
// with each pixel for which `keep(p)` is true (p counts pixels from the
// top row's first) in its colour, and every other pixel a muted grey of
// its own lightness.
template <class Keep> QImage MutedExcept(const QImage& colours, Keep&& keep)
{
    QImage shown = colours.copy();
    std::size_t p = 0;
    for (int y = 0; y < shown.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x, ++p)
            if (!keep(p)) {
                const int grey = 64 + qGray(row[x]) / 4;
                row[x] = qRgb(grey, grey, grey);
            }
    }
    return shown;
}

}  // namespace pelvane

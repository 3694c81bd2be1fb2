/*
 * Gives each pixel an entry of the palette, in one of two ways. An 8-bit picture whose colour
 * table equals the palette has its own numbers copied. Any other picture is colour-matched through
 * MatchPicture. CountNumbers adds a count for each entry and the number of pixels whose colour
 * differs from their entry's. NumbersWorker runs CountNumbers on one lazily made thread. Start
 * replaces any job still waiting and sets wanted_, and Run's progress callback stops any job that
 * is no longer wanted. done_ is told only if the job is still wanted when it ends.
 */
#include "picture/TemplateNumbers.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "core/Bitmap.h"
#include "core/FailureCode.h"

namespace pelvane {

// QList equality compares length and every entry, alpha included, so both lists must match
// exactly.
bool NumbersAreOwn(const QImage& picture, const QList<QRgb>& palette)
{
    // The decoder fills an 8-bit picture's colour table to 256 entries.
    return picture.format() == QImage::Format_Indexed8 && picture.colorTable() == palette;
}

Bytes TemplateNumbers(const QImage& picture, const QList<QRgb>& palette, const MatchProgress& progress)
{
    if (picture.isNull() || palette.isEmpty())
        return {};
    const std::size_t width = static_cast<std::size_t>(picture.width());
    if (NumbersAreOwn(picture, palette)) {
        // Only the first width bytes of each scanline are copied, which drops Qt's row padding.
        // Rows are aligned to 4 bytes, so a width of 130 has 132 bytes per line.
        Bytes numbers(width * static_cast<std::size_t>(picture.height()));
        for (int y = 0; y < picture.height(); ++y)
            std::copy_n(picture.constScanLine(y), width, numbers.begin() + static_cast<std::ptrdiff_t>(width * y));
        return numbers;
    }
    // The very numbers Match colours writes: each distinct colour matched
    // once, by CIEDE2000, without dithering. A picture in 32 bits is read
    // as it is; Qt gives a null picture when memory runs out converting.
    const QImage source = picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_RGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB32);
    if (source.isNull())
        throw std::bad_alloc();
    MatchedPicture matched = MatchPicture(source, palette, Dithering::None, SearchOnAllCoresFrom, progress);
    return Bytes(matched.numbers.begin(), matched.numbers.end());
}

CountedNumbers CountNumbers(const QImage& picture, const QImage& colours, const QList<QRgb>& palette,
                            const MatchProgress& progress)
{
    CountedNumbers counted;
    // In 32 bits already, unless its own numbers may be the palette's.
    counted.numbers = TemplateNumbers(picture.format() == QImage::Format_Indexed8 ? picture : colours, palette,
                                      progress);
    for (const unsigned char number : counted.numbers)
        ++counted.counts[number];
    // Indexing colours by p across rows works because RGB32 rows hold 4-byte pixels with no
    // padding.
    for (std::size_t p = 0; p < counted.numbers.size(); ++p)
        counted.lacking += LacksColour(colours, palette, counted.numbers, p);
    return counted;
}

NumbersWorker::NumbersWorker(Done done) : done_(std::move(done)) {}

NumbersWorker::~NumbersWorker()
{
    {
        const std::lock_guard lock(mutex_);
        // ending_ is set under the lock so that Run's wait predicate sees it, and clearing next_
        // keeps any waiting job from starting.
        ending_ = true;
        next_.reset();
    }
    // A zero wanted_ makes a running match's progress check fail, so it stops at its next look.
    wanted_ = 0;
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

bool NumbersWorker::Start(std::uint64_t job, const QImage& picture, const QImage& colours,
                          const QList<QRgb>& palette)
{
    {
        const std::lock_guard lock(mutex_);
        // Setting wanted_ to the new id makes the job already running stop at its next progress
        // check.
        next_ = Job{job, picture, colours, palette};
        wanted_ = job;
    }
    if (!thread_.joinable()) {
        try {
            // The thread is made on the first Start only and lives until the destructor joins it.
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            const std::lock_guard lock(mutex_);
            next_.reset();
            wanted_ = 0;
            return false;
        }
    }
    wake_.notify_one();
    return true;
}

void NumbersWorker::Cancel()
{
    const std::lock_guard lock(mutex_);
    next_.reset();
    wanted_ = 0;
}

void NumbersWorker::Run()
{
    for (;;) {
        std::optional<Job> job;
        {
            std::unique_lock lock(mutex_);
            // The predicate covers both spurious wake-ups and a notify that came before the wait
            // began.
            wake_.wait(lock, [this] { return ending_ || next_; });
            if (ending_)
                return;
            job.swap(next_);
        }
        const std::uint64_t id = job->id;
        const MatchProgress stillWanted = [this, id](int, int) { return wanted_ == id; };
        std::shared_ptr<CountedNumbers> numbers;
        try {
            numbers = std::make_shared<CountedNumbers>(
                CountNumbers(job->picture, job->colours, job->palette, stillWanted));
        } catch (const MatchCancelled&) {
            continue;
        } catch (const std::bad_alloc&) {
        }
        // Its pictures are let go here, on this thread, before the next is awaited.
        job.reset();
        // Checked again because a Cancel or a newer Start may come after the counting has
        // finished.
        if (wanted_ == id)
            done_(id, std::move(numbers));
    }
}

}  // namespace pelvane

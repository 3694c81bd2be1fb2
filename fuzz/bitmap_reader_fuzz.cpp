// Feeds arbitrary bytes to the bitmap reader: it must refuse them with
// FailureCode(NotAPicture) or read them, never read or paint out of bounds,
// and agree with itself on what is well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/Bitmap.h"
#include "core/FailureCode.h"

namespace {

// Larger textures are left alone: an RLE stream of a few bytes may stand
// for gigabytes of pixels. Four MiB holds the largest texture (2048 x 2048);
// with 64 MiB, clearing the rows took nine tenths of the fuzzer's time.
constexpr std::uint64_t LargestTexture = 4u << 20;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const pelvane::Bytes file(data, data + size);
    const bool wellFormed = pelvane::IsWellFormedBitmap(file);
    try {
        const pelvane::BitmapInfo info = pelvane::ReadBitmapInfo(file);
        Check(wellFormed);
        Check(info.width > 0 && info.height > 0 && info.palette.size() <= 256 && info.pixelOffset <= size);
    } catch (const pelvane::FailureCode& failure) {
        Check(!wellFormed && failure.Number == pelvane::NotAPicture && !failure.Description.empty());
    }
    try {
        // Headers that pass are painted, however short or astray their
        // pixels: only within the rows.
        const pelvane::BitmapInfo info = pelvane::ReadBitmapHeader(file);
        const std::uint64_t pixelBytes = info.bitsPerPixel <= 8 ? 1 : 4;
        const std::uint64_t rowBytes = static_cast<std::uint64_t>(info.width) * pixelBytes;
        if (rowBytes * static_cast<std::uint64_t>(info.height) <= LargestTexture) {
            pelvane::Bytes rows(rowBytes * static_cast<std::uint64_t>(info.height));
            pelvane::PaintPixels(file, info, {rows.data(), static_cast<std::ptrdiff_t>(rowBytes)});
        }
    } catch (const pelvane::FailureCode& failure) {
        Check(failure.Number == pelvane::NotAPicture);
    }
    return 0;
}

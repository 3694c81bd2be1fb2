#include "core/Bitmap.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>

#include "core/FailureCode.h"

namespace pelvane {

namespace {

constexpr std::size_t FileHeaderSize = BitmapFileHeaderSize;
// Every size in a bitmap's headers is a 32-bit number.
constexpr std::uint64_t LargestFile = std::numeric_limits<std::uint32_t>::max();

[[noreturn]] void Refuse(const std::string& reason)
{
    throw FailureCode(NotAPicture, reason);
}

std::string ByteCount(std::uint64_t n)
{
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

// "a 4-bit bitmap", "an 8-bit bitmap".
std::string BitmapOfDepth(unsigned bitsPerPixel)
{
    return (bitsPerPixel == 8 ? "an " : "a ") + std::to_string(bitsPerPixel) + "-bit bitmap";
}

// The little-endian fields of a buffer. A field past its end is refused,
// never read.
class Fields {
public:
    explicit Fields(const Bytes& bytes) : bytes_(bytes) {}
    std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(Get(at, 2)); }
    std::uint32_t U32(std::size_t at) const { return Get(at, 4); }
    std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(Get(at, 4)); }

private:
    std::uint32_t Get(std::size_t at, std::size_t count) const
    {
        if (at > bytes_.size() || bytes_.size() - at < count)
            Refuse("the file ends after " + ByteCount(bytes_.size()) + ", inside a field at byte " + std::to_string(at));
        std::uint32_t value = 0;
        for (std::size_t i = count; i-- > 0;)
            value = value << 8 | bytes_[at + i];
        return value;
    }

    const Bytes& bytes_;
};

void CheckFileHeader(const Bytes& file)
{
    if (file.empty())
        Refuse("the file is empty");
    if (file[0] != 'B' || (file.size() > 1 && file[1] != 'M'))
        Refuse("it does not start with \"BM\"");
    if (file.size() < FileHeaderSize)
        Refuse("the file ends after " + ByteCount(file.size()) + ", inside its file header");
}

std::size_t InfoHeaderSize(const Bytes& file)
{
    const std::string cutShort = "the file ends after " + ByteCount(file.size()) + ", inside its information header";
    if (file.size() < FileHeaderSize + 4)
        Refuse(cutShort);
    const std::uint32_t size = Fields(file).U32(FileHeaderSize);
    constexpr std::uint32_t known[] = {12, 40, 52, 56, 108, 124};
    if (std::find(std::begin(known), std::end(known), size) == std::end(known))
        Refuse("its information header is " + std::to_string(size) + " bytes long; a bitmap's is 12, 40, 52, 56, 108 or 124");
    if (file.size() - FileHeaderSize < size)
        Refuse(cutShort);
    return size;
}

// Sets width, height and topDown from the header's values.
void SetSize(BitmapInfo& info, std::int64_t width, std::int64_t height)
{
    if (width < 0)
        Refuse("its width is " + std::to_string(width) + "; a width cannot be negative");
    if (width == 0)
        Refuse("its width is 0");
    if (height == 0)
        Refuse("its height is 0");
    if (height == std::numeric_limits<std::int32_t>::min())
        Refuse("its height is " + std::to_string(height) + "; a top-down bitmap's height goes down to -2147483647 only");
    info.width = static_cast<std::int32_t>(width);
    info.topDown = height < 0;
    info.height = static_cast<std::int32_t>(height < 0 ? -height : height);
}

void CheckBitsPerPixel(unsigned bitsPerPixel)
{
    constexpr unsigned known[] = {1, 4, 8, 16, 24, 32};
    if (std::find(std::begin(known), std::end(known), bitsPerPixel) == std::end(known))
        Refuse("it has " + std::to_string(bitsPerPixel) + " bits per pixel; a bitmap has 1, 4, 8, 16, 24 or 32");
}

void CheckCompression(const BitmapInfo& info)
{
    const unsigned bits = info.bitsPerPixel;
    switch (info.compression) {
    case BiRgb:
        return;
    case BiRle8:
    case BiRle4: {
        const unsigned needs = info.compression == BiRle8 ? 8 : 4;
        const std::string name = "RLE" + std::to_string(needs);
        if (bits != needs)
            Refuse(name + " compression needs " + std::to_string(needs) + " bits per pixel, not " + std::to_string(bits));
        if (info.topDown)
            Refuse("a top-down bitmap cannot be " + name + "-compressed");
        return;
    }
    case BiBitfields:
    case BiAlphaBitfields:
        if (bits != 16 && bits != 32)
            Refuse("bit-field compression needs 16 or 32 bits per pixel, not " + std::to_string(bits));
        return;
    case BiJpeg:
        Refuse("a bitmap that holds a JPEG picture is not supported");
    case BiPng:
        Refuse("a bitmap that holds a PNG picture is not supported");
    default:
        Refuse("compression " + std::to_string(info.compression) + " is not a known bitmap compression");
    }
}

// The bytes of an uncompressed row, padded to 4; refused when the whole
// picture would not fit in a file.
std::size_t CheckedStride(std::int64_t width, std::int64_t height, unsigned bitsPerPixel)
{
    if (width <= 0 || height <= 0)
        Refuse("its width and height give no pixels");
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    if (stride > LargestFile / static_cast<std::uint64_t>(height))
        Refuse("its width and height give more pixels than a file can hold");
    return static_cast<std::size_t>(stride);
}

// Refuses a part of the headers, `what` at bytes [start, end), that does
// not lie within the file and before the pixels.
void CheckPlace(const Bytes& file, const BitmapInfo& info, const std::string& what, std::uint64_t start, std::uint64_t end)
{
    if (end == start)
        return;
    const std::string place = what + " bytes " + std::to_string(start) + " to " + std::to_string(end - 1);
    if (end > file.size())
        Refuse(place + ", past the end of the " + std::to_string(file.size()) + "-byte file");
    if (end > info.pixelOffset)
        Refuse(place + ", but its pixels start at byte " + std::to_string(info.pixelOffset));
}

[[noreturn]] void RefusePixelsPastTheEnd(const Bytes& file, const BitmapInfo& info)
{
    Refuse("its pixels start at byte " + std::to_string(info.pixelOffset) + ", past the end of the "
           + std::to_string(file.size()) + "-byte file");
}

// A 40-byte information header is followed by its colour masks.
std::size_t MaskBytes(const BitmapInfo& info)
{
    if (info.infoHeaderSize != BitmapInfoHeaderSize)
        return 0;
    return info.compression == BiBitfields ? 12 : info.compression == BiAlphaBitfields ? 16 : 0;
}

// The palette from byte `start`. A bitmap of 8 bits per pixel or fewer has
// all `listed` entries (0: one per colour number); a deeper one may list an
// optional palette, of which the entries held before the pixels are kept.
std::vector<Colour> ReadPalette(const Bytes& file, const BitmapInfo& info, std::size_t start, std::uint32_t listed)
{
    const bool core = info.infoHeaderSize == 12;
    const std::size_t entryBytes = core ? 3 : 4;
    const bool indexed = info.bitsPerPixel <= 8;
    const std::uint64_t most = indexed ? 1u << info.bitsPerPixel : 256;
    std::uint64_t count = core || listed == 0 ? (indexed ? most : 0) : listed;
    if (count > most)
        Refuse("it claims " + std::to_string(count) + " palette entries; "
               + BitmapOfDepth(info.bitsPerPixel) + " has at most " + std::to_string(most));
    if (indexed) {
        CheckPlace(file, info, "its palette of " + std::to_string(count) + " entries takes",
                   start, start + count * entryBytes);
    } else {
        const std::uint64_t room = std::min<std::uint64_t>(info.pixelOffset, file.size());
        count = std::min<std::uint64_t>(count, room > start ? (room - start) / entryBytes : 0);
    }
    std::vector<Colour> palette;
    for (std::size_t at = start; palette.size() < count; at += entryBytes)
        palette.push_back({file[at + 2], file[at + 1], file[at]});
    return palette;
}

// Bit-field masks lie right after the 40 bytes of an information header,
// whether they end it (a longer header) or follow it.
void SetMasks(BitmapInfo& info, const Fields& field)
{
    if (info.compression == BiBitfields || info.compression == BiAlphaBitfields) {
        const std::size_t at = FileHeaderSize + BitmapInfoHeaderSize;
        info.redMask = field.U32(at);
        info.greenMask = field.U32(at + 4);
        info.blueMask = field.U32(at + 8);
    } else if (info.bitsPerPixel == 16) {
        info.redMask = 0x7C00;
        info.greenMask = 0x03E0;
        info.blueMask = 0x001F;
    } else if (info.bitsPerPixel == 32) {
        info.redMask = 0xFF0000;
        info.greenMask = 0x00FF00;
        info.blueMask = 0x0000FF;
    }
}

// A V4 or V5 header's colour space. The profile of a V5 header lies at
// its offset from the start of the information header, usually after the
// pixels; one that the file does not hold whole is left out.
BitmapColourSpace ReadColourSpace(const Bytes& file, const BitmapInfo& info, const Fields& field)
{
    BitmapColourSpace space;
    if (info.infoHeaderSize < 108)
        return space;
    const std::size_t h = FileHeaderSize;
    space.type = field.U32(h + 56);
    for (std::size_t i = 0; i < space.endpoints.size(); ++i)
        space.endpoints[i] = field.U32(h + 60 + 4 * i);
    for (std::size_t i = 0; i < space.gamma.size(); ++i)
        space.gamma[i] = field.U32(h + 96 + 4 * i);
    if (info.infoHeaderSize >= 124 && space.type == ProfileEmbedded) {
        const std::uint64_t start = std::uint64_t{h} + field.U32(h + 112);
        const std::uint64_t size = field.U32(h + 116);
        if (size > 0 && start <= file.size() && size <= file.size() - start) {
            space.profileStart = static_cast<std::size_t>(start);
            space.profileSize = static_cast<std::size_t>(size);
        }
    }
    return space;
}

// Everything before the pixels: the file header, the information header,
// the colour masks and the palette, and where the pixels start.
BitmapInfo ReadHeaders(const Bytes& file)
{
    CheckFileHeader(file);
    BitmapInfo info{};
    info.infoHeaderSize = InfoHeaderSize(file);
    const Fields field(file);
    const std::size_t h = FileHeaderSize;
    const bool core = info.infoHeaderSize == 12;
    SetSize(info, core ? field.U16(h + 4) : field.I32(h + 4), core ? field.U16(h + 6) : field.I32(h + 8));
    info.bitsPerPixel = field.U16(core ? h + 10 : h + 14);
    info.compression = core ? BiRgb : field.U32(h + 16);
    info.pixelOffset = field.U32(10);
    CheckBitsPerPixel(info.bitsPerPixel);
    CheckCompression(info);
    info.stride = CheckedStride(info.width, info.height, info.bitsPerPixel);

    const std::size_t masksStart = h + info.infoHeaderSize;
    CheckPlace(file, info, "its information header takes", h, masksStart);
    const std::size_t paletteStart = masksStart + MaskBytes(info);
    CheckPlace(file, info, "its colour masks take", masksStart, paletteStart);
    info.palette = ReadPalette(file, info, paletteStart, core ? 0 : field.U32(h + 32));
    SetMasks(info, field);
    info.colourSpace = ReadColourSpace(file, info, field);
    if (info.pixelOffset > file.size())
        RefusePixelsPastTheEnd(file, info);
    return info;
}

void CheckUncompressedPixels(const Bytes& file, std::size_t pixelOffset, std::uint64_t needed)
{
    const std::uint64_t held = pixelOffset <= file.size() ? file.size() - pixelOffset : 0;
    if (held < needed)
        Refuse("its pixels end after " + std::to_string(held) + " of the "
               + std::to_string(needed) + " bytes its size needs");
}

// Walks an RLE8 or RLE4 stream, bottom row first, handing each run of
// pixels to a sink (x and y from the bottom left); refuses a command that
// runs past a row, past the picture or past the end of the file.
class RleWalk {
public:
    RleWalk(const Bytes& file, const BitmapInfo& info)
        : file_(file), bits_(info.compression == BiRle8 ? 8 : 4), width_(static_cast<std::uint64_t>(info.width)),
          height_(static_cast<std::uint64_t>(info.height)), at_(info.pixelOffset)
    {
    }

    template <class Sink> void Run(Sink&& sink)
    {
        while (Step(sink)) {
        }
    }

private:
    // Follows the command at at_; false after the end of the bitmap.
    template <class Sink> bool Step(Sink& sink)
    {
        if (at_ >= file_.size())
            Refuse(Data() + "ends at byte " + std::to_string(file_.size()) + " without an end-of-bitmap mark");
        command_ = at_;
        const std::size_t pair = Take(2);
        const unsigned first = file_[pair], second = file_[pair + 1];
        if (first > 0) {  // an encoded run
            sink.Run(Place(first), y_, first, static_cast<unsigned char>(second));
        } else if (second == 0) {  // end of line
            if (y_ >= height_)
                RefuseRunPast("the top of the picture");
            x_ = 0;
            ++y_;
        } else if (second == 1) {  // end of bitmap
            return false;
        } else if (second == 2) {  // delta: right and up
            const std::size_t move = Take(2);
            if (file_[move + 1] > height_ - y_)
                RefuseRunPast("the top of the picture");
            y_ += file_[move + 1];
            Place(file_[move]);
        } else {  // an absolute run, padded to a 16-bit boundary
            const std::uint64_t from = Place(second);
            const std::size_t bytes = (second * bits_ + 7) / 8;
            sink.Absolute(from, y_, &file_[Take(bytes + bytes % 2)], second);
        }
        return true;
    }

    std::string Data() const { return "its RLE" + std::to_string(bits_) + " data "; }

    [[noreturn]] void RefuseRunPast(const std::string& what) const
    {
        Refuse(Data() + "runs past " + what + " (the command at byte " + std::to_string(command_) + ")");
    }

    // The position of the next `count` bytes of the stream, taken.
    std::size_t Take(std::size_t count)
    {
        if (file_.size() - at_ < count)
            RefuseRunPast("the end of the file");
        at_ += count;
        return at_ - count;
    }

    // Moves past `count` pixels of the current row, once they are checked
    // to lie in the picture, and gives the column where they start.
    std::uint64_t Place(std::uint64_t count)
    {
        if (count > 0 && y_ >= height_)
            RefuseRunPast("the top of the picture");
        if (count > width_ - x_)
            RefuseRunPast("the end of row " + std::to_string(y_ + 1) + " from the bottom");
        x_ += count;
        return x_ - count;
    }

    const Bytes& file_;
    const unsigned bits_;
    const std::uint64_t width_, height_;
    std::size_t at_;
    std::size_t command_ = 0;
    std::uint64_t x_ = 0, y_ = 0;
};

struct Unpainted {
    void Run(std::uint64_t, std::uint64_t, unsigned, unsigned char) {}
    void Absolute(std::uint64_t, std::uint64_t, const unsigned char*, unsigned) {}
};

// The colour of a channel of a 16- or 32-bit pixel, widened or narrowed
// to 8 bits.
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t most = mask >> shift;
    const int width = std::bit_width(most);
    const std::uint32_t value = (pixel & mask) >> shift;
    return width >= 8 ? value >> (width - 8) : value * 255 / most;
}

// Writes pixels onto PixelRows, rows counted from the top.
class Painter {
public:
    Painter(const BitmapInfo& info, PixelRows rows) : info_(info), rows_(rows) {}

    // Uncompressed pixels: `count` of them from `from`, packed as the file
    // packs them.
    void Packed(std::uint64_t x, std::uint64_t row, const unsigned char* from, std::uint64_t count)
    {
        const unsigned bits = info_.bitsPerPixel;
        if (bits <= 8) {
            unsigned char* to = At(x, row, 1);
            for (std::uint64_t i = 0; i < count; ++i)
                to[i] = Number(from, i, bits);
            return;
        }
        const std::size_t bytes = bits / 8;
        for (std::uint64_t i = 0; i < count; ++i, from += bytes) {
            std::uint32_t colour;
            if (bits == 24) {
                colour = std::uint32_t{from[2]} << 16 | std::uint32_t{from[1]} << 8 | from[0];
            } else {
                std::uint32_t pixel = 0;
                for (std::size_t b = bytes; b-- > 0;)
                    pixel = pixel << 8 | from[b];
                colour = Channel(pixel, info_.redMask) << 16 | Channel(pixel, info_.greenMask) << 8
                         | Channel(pixel, info_.blueMask);
            }
            colour |= 0xFF000000u;
            std::memcpy(At(x + i, row, 4), &colour, 4);
        }
    }

    // An RLE walk's sink: its y counts from the bottom row.
    void Run(std::uint64_t x, std::uint64_t y, unsigned count, unsigned char value)
    {
        // An RLE4 run alternates the two numbers of its byte.
        unsigned char* to = At(x, Bottom(y), 1);
        for (unsigned i = 0; i < count; ++i)
            to[i] = RleBits() == 8 ? value : Number(&value, i % 2, 4);
    }
    void Absolute(std::uint64_t x, std::uint64_t y, const unsigned char* from, unsigned count)
    {
        unsigned char* to = At(x, Bottom(y), 1);
        for (unsigned i = 0; i < count; ++i)
            to[i] = Number(from, i, RleBits());
    }

private:
    // The i-th colour number of packed pixels, the high bits first.
    static unsigned char Number(const unsigned char* from, std::uint64_t i, unsigned bits)
    {
        if (bits == 8)
            return from[i];
        const unsigned perByte = 8 / bits;
        const unsigned shift = 8 - bits * static_cast<unsigned>(i % perByte + 1);
        return static_cast<unsigned char>(from[i / perByte] >> shift & ((1u << bits) - 1));
    }
    unsigned RleBits() const { return info_.compression == BiRle8 ? 8 : 4; }
    std::uint64_t Bottom(std::uint64_t y) const { return static_cast<std::uint64_t>(info_.height) - 1 - y; }
    unsigned char* At(std::uint64_t x, std::uint64_t row, std::size_t pixelBytes) const
    {
        return rows_.top + static_cast<std::ptrdiff_t>(row) * rows_.rowStep
               + static_cast<std::ptrdiff_t>(x * pixelBytes);
    }

    const BitmapInfo& info_;
    const PixelRows rows_;
};

void CheckPixels(const Bytes& file, const BitmapInfo& info)
{
    if (info.compression == BiRle8 || info.compression == BiRle4) {
        if (info.pixelOffset >= file.size())
            RefusePixelsPastTheEnd(file, info);
        RleWalk(file, info).Run(Unpainted{});
    } else {
        CheckUncompressedPixels(file, info.pixelOffset, std::uint64_t{info.stride} * static_cast<std::uint64_t>(info.height));
    }
}

}  // namespace

BitmapInfo ReadBitmapInfo(const Bytes& file)
{
    BitmapInfo info = ReadHeaders(file);
    CheckPixels(file, info);
    return info;
}

BitmapInfo ReadBitmapHeader(const Bytes& header)
{
    return ReadHeaders(header);
}

bool StartsLikeABitmap(const Bytes& bytes) noexcept
{
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

bool IsWellFormedBitmap(const Bytes& file) noexcept
{
    // Most files asked about are textures: they are told apart without
    // the cost of a refusal thrown and caught.
    if (!StartsLikeABitmap(file))
        return false;
    try {
        ReadBitmapInfo(file);
        return true;
    } catch (...) {
        return false;
    }
}

void PaintPixels(const Bytes& file, const BitmapInfo& info, PixelRows rows)
{
    Painter painter(info, rows);
    if (info.compression == BiRle8 || info.compression == BiRle4) {
        try {
            RleWalk(file, info).Run(painter);
        } catch (const FailureCode&) {
            // The walk refuses a command before it paints anything of it:
            // what came before stays painted, the rest as it was.
        }
        return;
    }
    const std::uint64_t width = static_cast<std::uint64_t>(info.width);
    const std::uint64_t height = static_cast<std::uint64_t>(info.height);
    const std::uint64_t held = file.size() - std::min(info.pixelOffset, file.size());
    for (std::uint64_t fileRow = 0; fileRow < height && fileRow * info.stride < held; ++fileRow) {
        const std::uint64_t bytes = std::min<std::uint64_t>(info.stride, held - fileRow * info.stride);
        const std::uint64_t count = std::min(width, bytes * 8 / info.bitsPerPixel);
        painter.Packed(0, info.topDown ? fileRow : height - 1 - fileRow,
                       file.data() + info.pixelOffset + fileRow * info.stride, count);
    }
}

}  // namespace pelvane

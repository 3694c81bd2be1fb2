/*
 * Writes bitmap files byte by byte for tests. BitmapFile lays out the 14-byte file header, the
 * information header, any masks and the palette ahead of pixel bytes it is given. Uncompressed and
 * Rle8 turn a Picture, rows top first, into pixel streams, and Bitmap takes the width and height
 * from the picture and picks one of them. Further helpers patch or read little-endian fields and
 * cut files short.
 */
#include "BitmapWriter.h"

#include <algorithm>
#include <utility>

namespace pelvane::testing {

namespace {

// Little-endian; bytes beyond the value's four are 0.
void Add(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(i < 4 ? static_cast<unsigned char>(value >> (8 * i)) : 0);
}

std::size_t RowBytes(std::size_t width)
{
    // Rounds up to a multiple of 4: a width of 13 gives 16.
    return (width + 3) & ~std::size_t{3};
}

// The header-size-dependent fields after the size itself.
void AddInfoHeader(Bytes& out, const BitmapLayout& layout, std::size_t pixelBytes)
{
    const std::size_t start = out.size();
    Add(out, static_cast<std::uint32_t>(layout.infoHeaderSize), 4);
    // The 12-byte core header holds only 16-bit width and height, planes and depth, with no
    // compression or palette count.
    if (layout.infoHeaderSize == 12) {
        Add(out, static_cast<std::uint32_t>(layout.width), 2);
        Add(out, static_cast<std::uint32_t>(layout.height), 2);
        Add(out, 1, 2);
        Add(out, layout.bitsPerPixel, 2);
        return;
    }
    Add(out, static_cast<std::uint32_t>(layout.width), 4);
    // A top-down bitmap is marked by a negative height.
    Add(out, static_cast<std::uint32_t>(layout.topDown ? -layout.height : layout.height), 4);
    Add(out, 1, 2);                                   // planes
    Add(out, layout.bitsPerPixel, 2);
    Add(out, layout.compression, 4);
    Add(out, static_cast<std::uint32_t>(pixelBytes), 4);
    Add(out, 2835, 4);                                // 72 dots an inch
    Add(out, 2835, 4);
    Add(out, static_cast<std::uint32_t>(layout.palette.size()), 4);
    Add(out, 0, 4);                                   // all colours important
    // Headers of 108 and 124 bytes get zero masks and the 'sRGB' colour-space tag. Whatever the
    // header size still lacks, such as the masks of 52 and 56, is zero-filled by the resize below;
    // a 40-byte header is already complete.
    if (layout.infoHeaderSize >= 108) {
        Add(out, 0, 16);                              // masks
        Add(out, 0x73524742, 4);                      // 'sRGB'
    }
    out.resize(start + layout.infoHeaderSize, 0);
}

void AddLiteral(Bytes& out, const unsigned char* from, std::size_t count)
{
    // In absolute mode, counts 1 and 2 after a 0 are the end-of-bitmap and delta escapes, so such
    // short literals are written as encoded runs of one pixel each.
    if (count < 3) {  // an absolute run needs 3 or more
        for (std::size_t i = 0; i < count; ++i)
            out.insert(out.end(), {1, from[i]});
        return;
    }
    out.insert(out.end(), {0, static_cast<unsigned char>(count)});
    out.insert(out.end(), from, from + count);
    // An absolute run is padded to an even length to keep the stream 16-bit aligned.
    if (count % 2)
        out.push_back(0);
}

void AddRle8Row(Bytes& out, const Bytes& row)
{
    std::size_t i = 0;
    while (i < row.size()) {
        std::size_t run = 1;
        // A run stops at 255, the largest count one byte holds.
        while (i + run < row.size() && run < 255 && row[i + run] == row[i])
            ++run;
        if (run >= 2) {
            out.insert(out.end(), {static_cast<unsigned char>(run), row[i]});
            i += run;
            continue;
        }
        std::size_t end = i + 1;  // up to where a repeat starts
        // A literal extends until the next two equal bytes, which start an encoded run, or until
        // 255 bytes.
        while (end < row.size() && end - i < 255 && !(end + 1 < row.size() && row[end] == row[end + 1]))
            ++end;
        AddLiteral(out, &row[i], end - i);
        i = end;
    }
}

}  // namespace

Bytes BitmapFile(const BitmapLayout& layout, const Bytes& pixels)
{
    const std::size_t entryBytes = layout.infoHeaderSize == 12 ? 3 : 4;
    // Palette entries are 3 bytes after a 12-byte header and 4 otherwise: with a 40-byte header
    // and 256 colours, pixels start at 14 + 40 + 1024 = 1078.
    const std::size_t pixelOffset = 14 + layout.infoHeaderSize + layout.masks.size() + layout.palette.size() * entryBytes;
    Bytes out{'B', 'M'};
    Add(out, static_cast<std::uint32_t>(pixelOffset + pixels.size()), 4);
    // The two reserved 16-bit fields, zero.
    Add(out, 0, 4);
    Add(out, static_cast<std::uint32_t>(pixelOffset), 4);
    AddInfoHeader(out, layout, pixels.size());
    out.insert(out.end(), layout.masks.begin(), layout.masks.end());
    for (const Colour& c : layout.palette) {
        out.insert(out.end(), {c.blue, c.green, c.red});
        if (entryBytes == 4)
            out.push_back(0);
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

Bytes Uncompressed(const Picture& picture, bool topDown, unsigned char padding)
{
    Bytes out;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const Bytes& row = picture[topDown ? i : picture.size() - 1 - i];
        out.insert(out.end(), row.begin(), row.end());
        // Each row is padded to its 4-byte size with `padding`; rows go in picture order when
        // top-down, else last row first.
        out.resize(out.size() + RowBytes(row.size()) - row.size(), padding);
    }
    return out;
}

Bytes Rle8(const Picture& picture)
{
    Bytes out;
    // Rows are encoded bottom row first, as a bottom-up RLE8 bitmap stores them.
    for (auto row = picture.rbegin(); row != picture.rend(); ++row) {
        AddRle8Row(out, *row);
        // 0 0 ends each row but the last; 0 1 after the last row ends the bitmap.
        out.insert(out.end(), {0, static_cast<unsigned char>(row + 1 == picture.rend() ? 1 : 0)});
    }
    return out;
}

Bytes Bitmap(BitmapLayout layout, const Picture& picture)
{
    // The width comes from the first row, so the picture must have at least one row.
    layout.width = static_cast<std::int32_t>(picture.front().size());
    layout.height = static_cast<std::int32_t>(picture.size());
    return BitmapFile(layout, layout.compression == BiRle8 ? Rle8(picture) : Uncompressed(picture, layout.topDown));
}

Bytes TrueColourBitmap(const ColourPicture& picture, std::uint16_t bitsPerPixel)
{
    BitmapLayout layout;
    layout.width = static_cast<std::int32_t>(picture.front().size());
    layout.height = static_cast<std::int32_t>(picture.size());
    layout.bitsPerPixel = bitsPerPixel;
    const std::size_t rowBytes = picture.front().size() * bitsPerPixel / 8;
    Bytes pixels;
    for (auto row = picture.rbegin(); row != picture.rend(); ++row) {
        for (const Colour& c : *row) {
            pixels.insert(pixels.end(), {c.blue, c.green, c.red});
            if (bitsPerPixel == 32)
                pixels.push_back(0);
        }
        // Each row is padded to 4 bytes: 3 pixels at 24 bits make 9 bytes and get 3 zero bytes.
        pixels.resize(pixels.size() + (4 - rowBytes % 4) % 4, 0);
    }
    return BitmapFile(layout, pixels);
}

Bytes Texture(const Picture& picture)
{
    return Uncompressed(picture, false);
}

BitmapLayout LayoutOf(std::size_t infoHeaderSize, std::uint16_t bitsPerPixel, std::uint32_t compression,
                      std::size_t colours, bool topDown)
{
    BitmapLayout layout;
    layout.infoHeaderSize = infoHeaderSize;
    layout.bitsPerPixel = bitsPerPixel;
    layout.compression = compression;
    layout.topDown = topDown;
    layout.palette = TestPalette(colours);
    return layout;
}

std::vector<Colour> TestPalette(std::size_t count)
{
    std::vector<Colour> palette;
    for (std::size_t i = 0; i < count; ++i)
        palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7 + 1),
                           static_cast<std::uint8_t>(255 - i)});
    return palette;
}

Bytes Rle4Bitmap(const Bytes& stream, const std::vector<Colour>& palette)
{
    BitmapLayout layout;
    // The layout's default 40-byte header puts the palette at 14 + 40 = 54.
    layout.width = 13;
    layout.height = 3;
    layout.bitsPerPixel = 4;
    layout.compression = BiRle4;
    layout.palette = palette;
    return BitmapFile(layout, stream);
}

const Bytes HandRle4Stream = {
    0, 13, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xD0, 0, 0, 0,  // 1 to 13, padded; end of line
    0, 5, 0xAB, 0xCD, 0xE0, 0, 0, 2, 3, 0, 5, 0x12, 0, 0,     // 10 to 14, padded; 3 skipped; 1 2 1 2 1
    0, 9, 0x11, 0x22, 0x33, 0x44, 0x50, 0, 4, 0xF0, 0, 1,     // 1 1 2 2 3 3 4 4 5, padded; 15 0 15 0
};

const Bytes HandRle4Texture = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 0, 0, 0,
    10, 11, 12, 13, 14, 0,  0,  0,  1,  2,  1,  2,  1,  0, 0, 0,
    1,  1,  2,  2,  3,  3,  4,  4,  5,  15, 0,  15, 0,  0, 0, 0,
};

Bytes With16(Bytes file, std::size_t at, std::uint16_t value)
{
    // at() throws out_of_range when the field runs past the file's end.
    file.at(at) = static_cast<unsigned char>(value);
    file.at(at + 1) = static_cast<unsigned char>(value >> 8);
    return file;
}

Bytes With32(Bytes file, std::size_t at, std::uint32_t value)
{
    // The low 16 bits go at `at` and the high 16 at `at + 2`.
    return With16(With16(std::move(file), at, static_cast<std::uint16_t>(value)), at + 2,
                  static_cast<std::uint16_t>(value >> 16));
}

std::uint32_t Field32(const Bytes& file, std::size_t at)
{
    // The top byte is widened to 32 bits before the shift by 24; promoted to int, a byte of 0x80
    // or more would overflow.
    return file.at(at) | file.at(at + 1) << 8 | file.at(at + 2) << 16 | std::uint32_t{file.at(at + 3)} << 24;
}

Bytes Cut(Bytes file, std::size_t size)
{
    // Never grows the file: a size past its end leaves it whole.
    file.resize(std::min(size, file.size()));
    return file;
}

}  // namespace pelvane::testing

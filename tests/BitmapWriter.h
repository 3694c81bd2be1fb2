// Bitmaps of our own making, for tests of the bitmap reader: any header
// size, depth and row order, a palette of any length, uncompressed or RLE8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Bytes.h"
#include "core/Bitmap.h"

namespace pelvane::testing {

// A picture as colour numbers, top row first.
using Picture = std::vector<Bytes>;

struct BitmapLayout {
    std::size_t infoHeaderSize = 40;  // 12, 40, 52, 56, 108 or 124
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool topDown = false;             // written as a negative height
    std::uint16_t bitsPerPixel = 8;
    std::uint32_t compression = BiRgb;
    std::vector<Colour> palette;      // all written; the header lists palette.size() entries
    Bytes masks;                      // written between the information header and the palette
};

// The headers of `layout` followed by `pixels` as they are.
Bytes BitmapFile(const BitmapLayout& layout, const Bytes& pixels);
// The uncompressed rows of an 8-bit picture in the file's order, each
// padded to 4 bytes with `padding`.
Bytes Uncompressed(const Picture& picture, bool topDown, unsigned char padding = 0);
// The RLE8 stream of a picture: encoded runs where a colour repeats,
// absolute runs elsewhere, an end of line after each row but the last and
// an end of bitmap after that.
Bytes Rle8(const Picture& picture);
// A whole 8-bit bitmap of `picture`, uncompressed or RLE8 as
// layout.compression says; the width and height are the picture's.
Bytes Bitmap(BitmapLayout layout, const Picture& picture);
// A picture as colours, top row first.
using ColourPicture = std::vector<std::vector<Colour>>;
// A bottom-up bitmap of 24 or 32 bits per pixel (the fourth byte 0) with a
// 40-byte information header and no palette.
Bytes TrueColourBitmap(const ColourPicture& picture, std::uint16_t bitsPerPixel = 24);
// The picture as a texture: rows bottom-up, padded to 4 with 0.
Bytes Texture(const Picture& picture);
// A layout whose palette is `colours` entries of TestPalette.
BitmapLayout LayoutOf(std::size_t infoHeaderSize, std::uint16_t bitsPerPixel = 8, std::uint32_t compression = BiRgb,
                      std::size_t colours = 256, bool topDown = false);
// `count` palette entries whose red, green and blue all differ.
std::vector<Colour> TestPalette(std::size_t count);

// A 13 x 3 RLE4 bitmap with a stream written by hand, its palette from
// byte 54 and its pixels from byte 54 + 4 x palette.size().
Bytes Rle4Bitmap(const Bytes& stream, const std::vector<Colour>& palette);
// A well-formed RLE4 stream for 13 x 3, from the bottom row: an absolute
// run of 13, an end of line; an absolute run of 5, a delta 3 right, an
// encoded run of 5, an end of line; an absolute run of 9, an encoded run of
// 4, the end of the bitmap. Absolute runs of odd lengths end in half a byte
// and a padding byte.
extern const Bytes HandRle4Stream;
// The colour numbers it paints, laid out as a texture (the skipped pixels
// and the padding 0).
extern const Bytes HandRle4Texture;

// Little-endian fields, for spoiling a file's headers.
Bytes With16(Bytes file, std::size_t at, std::uint16_t value);
Bytes With32(Bytes file, std::size_t at, std::uint32_t value);
std::uint32_t Field32(const Bytes& file, std::size_t at);
Bytes Cut(Bytes file, std::size_t size);

}  // namespace pelvane::testing

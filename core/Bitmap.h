// Reads Windows bitmap files as paint programs write them: says exactly what
// a file is (or precisely why it is not a well-formed bitmap), and paints its
// pixels, as colour numbers or colours, for the view and Save as Texture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/Bytes.h"

namespace pelvane {

// A bitmap file's file header, and the information header that paint
// programs and our header template write.
inline constexpr std::size_t BitmapFileHeaderSize = 14;
inline constexpr std::size_t BitmapInfoHeaderSize = 40;

struct Colour {
    std::uint8_t red, green, blue;
    bool operator==(const Colour&) const = default;
};

// The entries of an 8-bit bitmap's palette, such as the template's.
inline constexpr std::size_t PaletteSize = 256;

// An 8-bit picture's palette as every reader shows it: the entries its
// file lists (`listed`: our colours, or Qt's colour table), then `black`
// up to PaletteSize, so that every number a pixel can have names a colour.
// A longer list keeps its first PaletteSize.
template <class List, class Entry> List FullPalette(List listed, const Entry& black)
{
    listed.resize(static_cast<typename List::size_type>(PaletteSize), black);
    return listed;
}
inline std::vector<Colour> FullPalette(std::vector<Colour> listed)
{
    return FullPalette(std::move(listed), Colour{0, 0, 0});
}

// The compressions a bitmap's information header can name.
inline constexpr std::uint32_t BiRgb = 0;
inline constexpr std::uint32_t BiRle8 = 1;
inline constexpr std::uint32_t BiRle4 = 2;
inline constexpr std::uint32_t BiBitfields = 3;
inline constexpr std::uint32_t BiJpeg = 4;
inline constexpr std::uint32_t BiPng = 5;
inline constexpr std::uint32_t BiAlphaBitfields = 6;

// The colour spaces a V4 or V5 information header can name.
inline constexpr std::uint32_t LcsCalibratedRgb = 0;
inline constexpr std::uint32_t LcsSrgb = 0x73524742;          // 'sRGB'
inline constexpr std::uint32_t LcsWindowsColourSpace = 0x57696E20;  // 'Win '
inline constexpr std::uint32_t ProfileLinked = 0x4C494E4B;    // 'LINK'
inline constexpr std::uint32_t ProfileEmbedded = 0x4D424544;  // 'MBED'

// A V4 or V5 header's colour space; sRGB for a bitmap with a shorter header.
struct BitmapColourSpace {
    std::uint32_t type = LcsSrgb;
    // LcsCalibratedRgb: X, Y and Z of the red, green and blue endpoints,
    // each a fixed-point number with 30 bits after the point, and each
    // channel's gamma with 16.
    std::array<std::uint32_t, 9> endpoints{};
    std::array<std::uint32_t, 3> gamma{};
    // ProfileEmbedded: where the ICC profile's bytes lie in the file. Both 0
    // where the header places them outside the file, which leaves the
    // bitmap as sRGB.
    std::size_t profileStart = 0, profileSize = 0;
};

struct BitmapInfo {
    std::size_t infoHeaderSize;   // 12 (OS/2 core), 40, 52, 56, 108 or 124
    std::int32_t width;           // > 0
    std::int32_t height;          // > 0, the absolute value of the header's height
    bool topDown;                 // header height was negative
    std::uint16_t bitsPerPixel;   // 1, 4, 8, 16, 24, 32
    std::uint32_t compression;    // BiRgb, BiRle8, BiRle4, BiBitfields or BiAlphaBitfields
    std::vector<Colour> palette;  // the palette entries the file holds (0..256)
    std::size_t pixelOffset;      // where the pixels start (bfOffBits)
    std::size_t stride;           // bytes per uncompressed row, padded to 4
    // Where red, green and blue lie in a 16- or 32-bit pixel; 0 otherwise.
    std::uint32_t redMask, greenMask, blueMask;
    BitmapColourSpace colourSpace;
};

// Reads and checks the file header, the information header, the colour
// masks and the palette of a whole bitmap file, and that its pixels are all
// there (an RLE stream is walked through). Throws FailureCode(NotAPicture,
// reason) for anything that is not a well-formed bitmap; the reason says
// what is wrong, without the file's name.
BitmapInfo ReadBitmapInfo(const Bytes& file);

// The same checks for a header alone, with no pixels after it: the header
// template.
BitmapInfo ReadBitmapHeader(const Bytes& header);

// True when ReadBitmapInfo would succeed.
bool IsWellFormedBitmap(const Bytes& file) noexcept;

// Whether `bytes` begin as every bitmap file does ("BM"), well formed or
// not.
bool StartsLikeABitmap(const Bytes& bytes) noexcept;

// Where PaintPixels writes: row after row from the top one, each
// `rowStep` bytes after the one above it (negative to lay rows bottom-up).
struct PixelRows {
    unsigned char* top;
    std::ptrdiff_t rowStep;
};

// Paints the pixels of a bitmap whose headers `info` describes (from
// ReadBitmapHeader) onto `rows`: a bitmap of up to 8 bits per pixel as one
// colour number a byte, a deeper one as one 32-bit 0xFFRRGGBB word a pixel.
// What the file does not hold stays as the caller left it: rows after a
// cut, and pixels an RLE stream skips, leaves out, or leaves after a
// command that runs astray. Never reads outside the file, nor writes
// outside width x height pixels of the rows.
void PaintPixels(const Bytes& file, const BitmapInfo& info, PixelRows rows);

}  // namespace pelvane

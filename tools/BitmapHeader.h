// Builds header templates: the 1078 bytes (file header, information header
// and 256-entry palette) that turn a texture into an 8-bit Windows bitmap.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/Bitmap.h"
#include "core/Bytes.h"

namespace pelvane::tools {

using pelvane::Bytes;
using pelvane::Colour;

using Palette = std::array<Colour, 256>;

// Our own palette: sixteen ramps of sixteen shades, dark to light. Ramp 0
// is grey; ramps 1 to 15 go once round the colour wheel.
Palette RampPalette();
// The palette index of `shade` (0 dark .. 15 light) in `ramp` (0 .. 15).
constexpr std::uint8_t RampIndex(int ramp, int shade)
{
    return static_cast<std::uint8_t>(ramp * 16 + shade);
}

// The palette of an 8-bit palette BMP file's bytes, its headers read as
// every bitmap's are (an OS/2 header too); entries it does not list are
// black. Throws FailureCode NotAPicture, saying why, for anything else.
Palette PaletteFromBitmap(const Bytes& bmp);

// A bottom-up 8-bit bitmap header for width x height pixels, rows padded
// to four bytes as in every BMP file.
Bytes MakeHeader(int width, int height, const Palette& palette);

}  // namespace pelvane::tools

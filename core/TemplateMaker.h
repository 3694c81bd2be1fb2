// Makes header templates: the 1078 bytes (file header, information header
// and 256-entry palette) that turn a texture into an 8-bit Windows bitmap.
// pelvane-header and the main window's Header Template dialog both make
// them here, by one rule (and install them by TemplateFiles.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/Bitmap.h"
#include "core/Bytes.h"

namespace pelvane {

using TemplatePalette = std::array<Colour, PaletteSize>;

// Our own palette: sixteen ramps of sixteen shades, dark to light. Ramp 0
// is grey; ramps 1 to 15 go once round the colour wheel.
TemplatePalette RampPalette();
// The palette index of `shade` (0 dark .. 15 light) in `ramp` (0 .. 15).
constexpr std::uint8_t RampIndex(int ramp, int shade)
{
    return static_cast<std::uint8_t>(ramp * 16 + shade);
}

// The palette of an 8-bit palette BMP file's bytes, its headers read as
// every bitmap's are (an OS/2 header too); entries it does not list are
// black. Throws FailureCode NotAPicture, saying why, for anything else.
TemplatePalette PaletteFromBitmap(const Bytes& bmp);
// The palette of the 8-bit palette BMP file at `path`. Throws FailureCode:
// NotAPicture ("PATH is not an 8-bit palette BMP: why") for any other
// file, and the reading's own failures.
TemplatePalette PaletteFromBitmapFile(const std::string& path);

// A bottom-up 8-bit bitmap header for width x height pixels, rows padded
// to four bytes as in every BMP file. Throws std::invalid_argument for a
// size no such bitmap can have.
Bytes MakeHeader(int width, int height, const TemplatePalette& palette);

// The template we make when none is given: 256 x 256, our own palette.
Bytes OurHeaderTemplate();

}  // namespace pelvane

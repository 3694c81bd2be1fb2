// The palette the picture and converter tests paint with: entry i is
// (i, 255 - i, 7), every colour different, so that matching has one answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Bitmap.h"
#include "tools/BitmapHeader.h"

namespace pelvane::testing {

inline tools::Palette TestTemplatePalette()
{
    tools::Palette palette{};
    for (int i = 0; i < 256; ++i)
        palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7};
    return palette;
}

// Entries from `from` on, `count` of them, as a bitmap's palette.
inline std::vector<Colour> Colours(const tools::Palette& palette, std::size_t from, std::size_t count)
{
    std::vector<Colour> colours;
    for (std::size_t i = from; i < from + count; ++i)
        colours.push_back({palette[i].red, palette[i].green, palette[i].blue});
    return colours;
}

}  // namespace pelvane::testing

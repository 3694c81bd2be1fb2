// The header template's palette, and the palette files that paint programs
// read, so that a painter paints with exactly the simulator's colours.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Bytes.h"

namespace pelvane {

inline constexpr std::size_t PaletteSize = 256;

// The PaletteSize colours of an 8-bit bitmap header, such as the header
// template; entries the header does not list are black, as the picture
// decoder makes them. Throws FailureCode(NotAPicture, reason) for a header
// that is not an 8-bit bitmap's.
std::vector<Colour> HeaderPalette(const Bytes& header);

enum class PaletteFormat {
    Gimp,  // GIMP's text palette, .gpl
    Jasc,  // Paint Shop Pro's JASC-PAL text palette, .pal
    Act,   // Adobe's colour table, .act: red, green and blue bytes only
};
// The format a file name's extension (.gpl, .pal or .act, in either case)
// names, or none.
std::optional<PaletteFormat> PaletteFormatOf(const std::string& path);

// A palette file's bytes. `name` is the palette's name where the format
// keeps one (GIMP's).
Bytes PaletteFile(const std::vector<Colour>& colours, PaletteFormat format, const std::string& name);

// Writes the header's palette to `path` in the format its extension names,
// replacing the file whole. Throws FailureCode for a name of no palette
// format (EINVAL), a header without a palette, or a failed write.
void ExportPalette(const std::string& path, const Bytes& header);

}  // namespace pelvane

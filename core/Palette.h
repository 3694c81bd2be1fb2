// The header template's palette, and the palette files that paint programs
// read, so that a painter paints with exactly the simulator's colours.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Bytes.h"
#include "core/HeaderTemplate.h"

namespace pelvane {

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

// Writes the template's palette to `path` in the format its extension
// names, replacing the file whole. Throws FailureCode for a name of no
// palette format (EINVAL), a template without a palette (its Problem()),
// or a failed write.
void ExportPalette(const std::string& path, const HeaderTemplate& headerTemplate);

}  // namespace pelvane

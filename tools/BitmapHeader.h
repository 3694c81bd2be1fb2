// The header template maker's names for the tools and their tests: the
// rule itself lives in core/TemplateMaker.h, which the windows use too.
#pragma once

#include "core/TemplateMaker.h"

namespace pelvane::tools {

using pelvane::Bytes;
using pelvane::Colour;

using Palette = pelvane::TemplatePalette;

using pelvane::MakeHeader;
using pelvane::PaletteFromBitmap;
using pelvane::RampIndex;
using pelvane::RampPalette;

}  // namespace pelvane::tools

// Sample textures drawn for the demo folder and the tests: 256 x 256
// palette indexes into RampPalette(), bottom row first, as a texture lies.
#pragma once

#include "core/Bytes.h"

namespace pelvane::tools {

using pelvane::Bytes;

inline constexpr int SampleSide = 256;

// Slot 0 to 9 of the demo aircraft: ten different drawings, each carrying
// its slot's digit.
Bytes AircraftTexture(int slot);
// A texture for the demo ".r8" file.
Bytes GroundTexture();

}  // namespace pelvane::tools

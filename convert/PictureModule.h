// The module that holds pelvane-convert's picture commands (Qt's picture
// code), loaded only when a command needs it, so that to-bmp starts without
// Qt.
#pragma once

#include "convert/PictureCommands.h"

namespace pelvane::convert {

// The module's one entry: `const PictureCommands* (void)`.
inline constexpr const char* PictureModuleEntry = "pelvane_convert_picture_commands";

// The picture commands of the module that came with the program: in the
// module folder of the install relative to the program, else beside it (the
// build folder). Loaded once; throws FailureCode when it cannot be.
const PictureCommands& LoadPictureModule();

}  // namespace pelvane::convert

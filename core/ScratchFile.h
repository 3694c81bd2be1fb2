// The run's scratch file, in which a bitmap is written and read back before
// it is shown.
#pragma once

#include <string>

#include "core/Bytes.h"

namespace pelvane {

// Writes the bytes to a new scratch file in `folder` and reads them back
// through the same descriptor. The file is the run's own: it has no name
// that another process could open, replace or plant something at (made
// with O_TMPFILE, or, where the file system lacks that, named for a moment
// in a folder made for it that only the user may enter), and it is gone
// when this returns or throws, also when the process is killed.
Bytes ScratchRoundTrip(const std::string& folder, const Bytes& bytes);

}  // namespace pelvane

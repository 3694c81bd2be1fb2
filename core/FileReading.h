// Reading a whole file: a regular file at once, a pipe or a device within
// the limits of FileLimits. Each read closes what it opened on every path.
#pragma once

#include <cstddef>
#include <string>

#include "core/Bytes.h"
#include "core/Deadline.h"

namespace pelvane {

// The whole file. An empty file gives empty bytes; a file larger than
// readLimit fails with EFBIG.
Bytes ReadWholeFile(const std::string& path, const FileLimits& limits = {});
// The first `limit` bytes of a regular file, or all of a shorter one;
// anything but a regular file is refused.
Bytes ReadRegularFileStart(const std::string& path, std::size_t limit);

}  // namespace pelvane

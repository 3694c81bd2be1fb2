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
// The whole of a regular file, for a file in a folder others may write
// to: a last symbolic link is followed only where the system would follow
// it (OwnFiles.h), nothing else is opened, and what was opened, without
// blocking, is checked again. Anything but a regular file fails (EINVAL),
// and so does another user's file when `ownOnly` (EPERM), each saying what
// was found; a file larger than the read limit fails with EFBIG.
Bytes ReadRegularFile(const std::string& path, bool ownOnly, const FileLimits& limits = {});

}  // namespace pelvane

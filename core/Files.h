// The file operations every command reads and writes with. Files are read
// and written whole; each operation closes what it opened on every path,
// and none waits for ever on a pipe or a device.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "core/Bytes.h"

namespace pelvane {

// No picture a user works with comes near this: a 1024 x 1024 bitmap of 32
// bits a pixel is 4 MiB. A larger file is refused before anything is
// allocated, and a pipe or device is read no further.
inline constexpr std::size_t ReadLimit = std::size_t(256) << 20;
// How long a read from, or a write to, a pipe or device may wait for the
// other end before it fails.
inline constexpr std::chrono::milliseconds PipeWait{2000};

// The whole file. An empty file gives empty bytes; a file larger than
// ReadLimit fails with EFBIG.
Bytes ReadWholeFile(const std::string& path);
// The first `limit` bytes of a regular file, or all of a shorter one;
// anything but a regular file is refused.
Bytes ReadRegularFileStart(const std::string& path, std::size_t limit);
// Writes the bytes from the file's first byte, creating a missing file and
// never shortening a longer one. Refuses a symbolic link at the path.
void WriteOver(const std::string& path, const Bytes& bytes);
// Afterwards the file holds exactly the bytes. A regular (or missing) file
// is replaced by renaming a finished and flushed temporary file over it, so
// a failure leaves the old file as it was; a symbolic link is followed and
// stays. A device or pipe is written in place.
void ReplaceFile(const std::string& path, const Bytes& bytes);
// Removes the name (a symbolic link itself, not its target) if it exists;
// a name that is not there is no failure, whatever the folder allows.
void RemoveFile(const std::string& path);
// Deletes the file; fails when it does not exist.
void DeleteFile(const std::string& path);
// Writes the bytes to a new scratch file at `path` and reads them back
// through the same descriptor: the file is created afresh (a stale one is
// removed first, a symbolic link is never followed, only the user may read
// it) and is gone again when this returns or throws.
Bytes ScratchRoundTrip(const std::string& path, const Bytes& bytes);

}  // namespace pelvane

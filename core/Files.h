// The file operations every command reads and writes with. Files are read
// and written whole; each operation closes what it opened on every path,
// and none waits for ever on a pipe or a device.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

#include "core/Bytes.h"
#include "core/FailureCode.h"
#include "core/FileHandle.h"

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

// Replaces many files as ReplaceFile replaces one, but flushes them to the
// disk together rather than one by one: Add writes each new file beside the
// one it replaces, Commit flushes them all with one syncfs for each file
// system they lie on and only then renames each over its old file. A file
// that fails keeps its old bytes; every temporary file is gone again on
// every path, also when a batch is dropped without Commit.
class ReplaceBatch {
public:
    ReplaceBatch();
    ~ReplaceBatch();
    ReplaceBatch(const ReplaceBatch&) = delete;
    ReplaceBatch& operator=(const ReplaceBatch&) = delete;

    // Makes the new file for `path`, finished but not yet in place; a device
    // or a pipe is written in place at once, as ReplaceFile writes it.
    // Throws FailureCode as ReplaceFile would, and the file is then no part
    // of the batch.
    void Add(const std::string& path, const Bytes& bytes);
    // The files added so far, each numbered by its place in this count.
    std::size_t Size() const;

    struct Failure {
        std::size_t entry;  // 0 for the first file added, and so on
        FailureCode failure;
    };
    // Flushes and renames; afterwards the batch is empty. Every file not
    // among the failures holds its new bytes; a failed flush fails every
    // file of that file system, and none of them is replaced.
    std::vector<Failure> Commit();

private:
    struct Entry;
    std::vector<Entry> entries_;
    // One descriptor for each file system written to, opened before the
    // first write to it, so that syncfs reports every write error since.
    std::map<dev_t, FileHandle> fileSystems_;
    std::map<std::string, dev_t> folders_;  // the file system of each folder written to
    // The mode of a new file, from the umask when the first one is made.
    static constexpr mode_t NoMode = ~mode_t(0);
    mode_t newFileMode_ = NoMode;
};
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

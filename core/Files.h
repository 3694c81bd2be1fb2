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
// How long reading or writing a whole pipe or device may take before it
// fails: one deadline for the file, not for each read, so that a pipe that
// trickles cannot keep a command waiting longer than this.
inline constexpr std::chrono::milliseconds PipeWait{2000};

// The bounds of reading and writing a file; tests make them small.
struct FileLimits {
    std::size_t readLimit = ReadLimit;
    std::chrono::milliseconds pipeWait = PipeWait;
};

// The whole file. An empty file gives empty bytes; a file larger than
// readLimit fails with EFBIG.
Bytes ReadWholeFile(const std::string& path, const FileLimits& limits = {});
// The first `limit` bytes of a regular file, or all of a shorter one;
// anything but a regular file is refused.
Bytes ReadRegularFileStart(const std::string& path, std::size_t limit);
// Writes the bytes from the file's first byte, creating a missing file and
// never shortening a longer one. Refuses a symbolic link at the path.
void WriteOver(const std::string& path, const Bytes& bytes, const FileLimits& limits = {});
// Afterwards the file holds exactly the bytes. A regular (or missing) file
// is replaced by putting a finished and flushed new file in its place, so a
// failure leaves the old file as it was, and the new file has no name until
// then, so that nothing is left behind when the process is killed. A
// symbolic link is followed, and stays, where the system itself would
// follow it (not another user's link in a shared sticky folder). The new
// file keeps the old one's permissions but never set-user-ID or
// set-group-ID. A device or pipe is written in place.
void ReplaceFile(const std::string& path, const Bytes& bytes, const FileLimits& limits = {});

// Replaces many files as ReplaceFile replaces one, but flushes them to the
// disk together rather than one by one: Add writes each new file beside the
// one it replaces, Commit flushes them all with one syncfs for each file
// system they lie on and only then renames each over its old file. A file
// that fails keeps its old bytes; every temporary file is gone again on
// every path, also when a batch is dropped without Commit. The new files
// are kept open until they take their names; when too many are open, those
// waiting are flushed and put in place before the next is made.
class ReplaceBatch {
public:
    explicit ReplaceBatch(const FileLimits& limits = {});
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
    // Puts every waiting file in place, recording its failures.
    void PutWaitingInPlace();

    struct Entry;
    FileLimits limits_;
    std::vector<Entry> entries_;
    std::size_t added_ = 0;          // entries put in place already, and so counted
    std::vector<Failure> failures_;  // of entries put in place already
    // One descriptor for each file system written to, opened before the
    // first write to it, so that syncfs reports every write error since.
    std::map<dev_t, FileHandle> fileSystems_;
    mode_t newFileMode_;  // from the umask when the batch is made
};
// Removes the name (a symbolic link itself, not its target) if it exists;
// a name that is not there is no failure, whatever the folder allows.
void RemoveFile(const std::string& path);
// Deletes the file; fails when it does not exist.
void DeleteFile(const std::string& path);
// Writes the bytes to a new scratch file in `folder` and reads them back
// through the same descriptor. The file is the run's own: it has no name
// that another process could open, replace or plant something at (made
// with O_TMPFILE, or, where the file system lacks that, named for a moment
// in a folder made for it that only the user may enter), and it is gone
// when this returns or throws, also when the process is killed.
Bytes ScratchRoundTrip(const std::string& folder, const Bytes& bytes);

// The text with every control character (a line break, an escape code)
// written as \xHH, so that a name printed to a terminal cannot move the
// cursor, clear the screen or start a line that seems the program's own.
std::string EscapeControls(const std::string& text);

}  // namespace pelvane

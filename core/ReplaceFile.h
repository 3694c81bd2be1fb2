// Replacing a file, or a batch of files, with new bytes: complete or not at
// all, flushed before it takes its name, and nothing left behind when the
// process is killed part way.
#pragma once

#include <cstddef>
#include <future>
#include <map>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

#include "core/Bytes.h"
#include "core/Deadline.h"
#include "core/FailureCode.h"
#include "core/FileHandle.h"

namespace pelvane {

// Afterwards the file holds exactly the bytes. A regular (or missing) file
// is replaced by putting a finished and flushed new file in its place, so a
// failure leaves the old file as it was, and the new file has no name until
// then, so that nothing is left behind when the process is killed. A
// symbolic link is followed, and stays, where the system itself would
// follow it (not another user's link in a shared sticky folder). The new
// file keeps the old one's permissions but never set-user-ID or
// set-group-ID. A device or pipe is written in place. New files that a
// writer killed part way left in the folder (named ".pelvane-" and six
// letters) are removed first.
void ReplaceFile(const std::string& path, const Bytes& bytes, const FileLimits& limits = {});

// What writing `bytes` at `path` would write over, for the writers that
// replace another file's bytes only when the user says so (pelvane-header,
// pelvane-convert to-bmp, Install for Me).
enum class WrittenOver {
    // Nothing to lose: no file, an empty file, a pipe or a device (written
    // in place), or anything else, which the writing refuses itself.
    Nothing,
    // A regular file that holds exactly `bytes` already: left as it is.
    SameBytes,
    // A regular file that holds other bytes, or that cannot be read and
    // so may hold anything: written only when the user says so.
    OtherBytes,
};
// Looks without blocking: a pipe or device is never opened.
WrittenOver WhatWouldBeWrittenOver(const std::string& path, const Bytes& bytes);

// Whether `path` is to be written with `bytes` by WhatWouldBeWrittenOver's
// rule, where --overwrite (`overwrite`) is the user's word: false for
// SameBytes, and OtherBytes without `overwrite` throws a FailureCode that
// names the file and --overwrite.
bool ShouldWrite(const std::string& path, const Bytes& bytes, bool overwrite);

// Replaces many files as ReplaceFile replaces one, but flushes them to the
// disk together rather than one by one: Add writes each new file beside the
// one it replaces, Commit flushes them all with one syncfs for each file
// system they lie on and only then renames each over its old file. Once
// many bytes wait on a file system, a flush of it begins beside the work,
// so that the disk writes while the next files are made and Commit's flush
// has less left to wait for; an error it reports fails the file system's
// files as Commit's would. A file that fails keeps its old bytes; every
// temporary file is gone again on every path, also when a batch is dropped
// without Commit. The new files are kept open until they take their names;
// when too many are open, those waiting are flushed and put in place before
// the next is made.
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
    // A file system written to, and the flush begun beside the work.
    struct FileSystem {
        // Opened before the first write to it, so that syncfs reports every
        // write error since.
        FileHandle handle;
        std::size_t unflushed = 0;  // bytes written since the last flush began
        int earlyError = 0;         // the first error of a flush begun before Commit
        // A flush running beside the work: its errno, 0 when it succeeded.
        // Declared last, so that it ends before the descriptor closes.
        std::future<int> earlyFlush;
    };
    // Begins a flush of `fileSystem` beside the work, unless one is running.
    static void BeginFlush(FileSystem& fileSystem);
    // Waits for the flush begun beside the work, if any, and keeps its error.
    static void EndFlush(FileSystem& fileSystem);
    std::map<dev_t, FileSystem> fileSystems_;
    mode_t newFileMode_;  // from the umask when the batch is made
    std::size_t mostWaiting_;  // new files kept open at most, from the descriptors' limit when it is made
    std::set<std::string> cleanedFolders_;  // those whose leftovers are gone already
};

}  // namespace pelvane

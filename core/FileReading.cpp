#include "core/FileReading.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FailureCode.h"
#include "core/Names.h"
#include "core/FileHandle.h"
#include "core/OwnFiles.h"

namespace pelvane {

namespace {

// "256 MiB", or the bytes when that is no whole number of MiB.
std::string Size(std::size_t bytes)
{
    constexpr std::size_t MiB = std::size_t(1) << 20;
    return bytes % MiB == 0 ? std::to_string(bytes / MiB) + " MiB" : std::to_string(bytes) + " bytes";
}

FailureCode TooLarge(const std::string& path, std::size_t limit)
{
    return FailureCode(EFBIG, "Cannot read \"" + path + "\": it is larger than " + Size(limit)
                                  + ", far more than any picture holds");
}

// Opened without blocking, so that a pipe without a writer cannot hang us.
FileHandle OpenForReading(const std::string& path, struct stat& st)
{
    FileHandle file(path, O_RDONLY | O_NONBLOCK, "Cannot read");
    if (::fstat(file.Descriptor(), &st) != 0)
        throw FailureCode::FromErrno(errno, "Cannot read", path);
    if (S_ISDIR(st.st_mode))
        throw FailureCode::FromErrno(EISDIR, "Cannot read", path);
    return file;
}

// Reads a pipe or a device to its end, but never beyond the limit. What
// it reads goes straight into blocks, joined once the end is reached: a
// vector grown while reading copied all it held at each growth, which
// doubled the memory and the time that an endless device (/dev/zero) took
// to reach the limit.
Bytes ReadStream(FileHandle& file, const FileLimits& limits, const std::string& path)
{
    constexpr std::size_t BlockBytes = std::size_t(1) << 20;
    struct Block {
        std::unique_ptr<unsigned char[]> bytes = std::make_unique_for_overwrite<unsigned char[]>(BlockBytes);
        std::size_t used = 0;
    };
    const Deadline deadline(limits.pipeWait);
    std::vector<Block> blocks;
    std::size_t total = 0;
    for (;;) {
        if (blocks.empty() || blocks.back().used == BlockBytes)
            blocks.emplace_back();
        Block& block = blocks.back();
        const std::size_t n =
            ReadSome(file.Descriptor(), block.bytes.get() + block.used, BlockBytes - block.used, deadline, path);
        if (n == 0)
            break;
        if (total + n > limits.readLimit)
            throw TooLarge(path, limits.readLimit);
        block.used += n;
        total += n;
    }
    Bytes bytes;
    bytes.reserve(total);
    for (const Block& block : blocks)
        bytes.insert(bytes.end(), block.bytes.get(), block.bytes.get() + block.used);
    return bytes;
}

}  // namespace

Bytes ReadWholeFile(const std::string& path, const FileLimits& limits)
{
    struct stat st {};
    FileHandle file = OpenForReading(path, st);
    Bytes bytes;
    if (S_ISREG(st.st_mode)) {
        if (static_cast<std::uint64_t>(st.st_size) > limits.readLimit)
            throw TooLarge(path, limits.readLimit);
        bytes = ReadUpTo(file.Descriptor(), static_cast<std::size_t>(st.st_size), Deadline(limits.pipeWait), path);
    } else {
        bytes = ReadStream(file, limits, path);
    }
    file.Close();
    return bytes;
}

Bytes ReadRegularFileStart(const std::string& path, std::size_t limit)
{
    struct stat st {};
    FileHandle file = OpenForReading(path, st);
    if (!S_ISREG(st.st_mode))
        throw FailureCode(EINVAL, "Cannot read \"" + path + "\": it is not a regular file");
    Bytes bytes = ReadUpTo(file.Descriptor(), std::min(static_cast<std::size_t>(st.st_size), limit), Deadline(PipeWait), path);
    file.Close();
    return bytes;
}

Bytes ReadRegularFile(const std::string& path, bool ownOnly, const FileLimits& limits)
{
    const auto refused = [&](const struct stat& st) {
        const std::string what = WhatIs(st);
        return S_ISREG(st.st_mode) ? FailureCode(EPERM, "Cannot read \"" + path + "\": it is " + what + ", not yours")
                                   : FailureCode(EINVAL, "Cannot read \"" + path + "\": it is " + what
                                                             + ", not a regular file");
    };
    // Looked at first, so that no pipe or device is even opened; checked
    // again once open, as something else may have taken the name meanwhile.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        throw FailureCode::FromErrno(errno, "Cannot read", path);
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;
    if (S_ISLNK(st.st_mode)) {
        if (!SystemFollows(st, FolderOf(path)))
            throw refused(st);
        if (::stat(path.c_str(), &st) != 0)
            throw FailureCode::FromErrno(errno, "Cannot read", path);
        flags &= ~O_NOFOLLOW;
    }
    if (!S_ISREG(st.st_mode) || (ownOnly && st.st_uid != ::geteuid())) {
        throw refused(st);
    }
    FileHandle file(path, flags, "Cannot read");
    if (::fstat(file.Descriptor(), &st) != 0)
        throw FailureCode::FromErrno(errno, "Cannot read", path);
    if (!S_ISREG(st.st_mode) || (ownOnly && st.st_uid != ::geteuid()))
        throw refused(st);
    if (static_cast<std::uint64_t>(st.st_size) > limits.readLimit)
        throw TooLarge(path, limits.readLimit);
    Bytes bytes = ReadUpTo(file.Descriptor(), static_cast<std::size_t>(st.st_size), Deadline(limits.pipeWait), path);
    file.Close();
    return bytes;
}

}  // namespace pelvane

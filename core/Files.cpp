#include "core/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "core/FailureCode.h"
#include "core/FileHandle.h"

namespace pelvane {

namespace {

// Waits until the descriptor is ready for `events`, at most PipeWait.
void AwaitPipe(int fd, short events, const std::string& action, const std::string& path)
{
    pollfd watch{fd, events, 0};
    int ready;
    do {
        ready = ::poll(&watch, 1, static_cast<int>(PipeWait.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        throw FailureCode::FromErrno(errno, action, path);
    if (ready == 0)
        throw FailureCode(ETIMEDOUT, action + " \"" + path + "\": the other end of the pipe or device did not answer within "
                                         + std::to_string(PipeWait.count() / 1000) + " seconds");
}

void WriteAll(int fd, const Bytes& bytes, const std::string& path)
{
    const unsigned char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                AwaitPipe(fd, POLLOUT, "Cannot write", path);
                continue;
            }
            throw FailureCode::FromErrno(errno, "Cannot write", path);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Reads up to `most` bytes; 0 at the end of the file.
std::size_t ReadSome(int fd, unsigned char* into, std::size_t most, const std::string& path)
{
    for (;;) {
        const ssize_t n = ::read(fd, into, most);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno == EAGAIN)
            AwaitPipe(fd, POLLIN, "Cannot read", path);
        else if (errno != EINTR)
            throw FailureCode::FromErrno(errno, "Cannot read", path);
    }
}

FailureCode TooLarge(const std::string& path)
{
    return FailureCode(EFBIG, "Cannot read \"" + path + "\": it is larger than "
                                  + std::to_string(ReadLimit >> 20) + " MiB, far more than any picture holds");
}

// Opened without blocking, so that a pipe without a writer cannot hang us.
FileHandle OpenForReading(const std::string& path, struct stat& st)
{
    FileHandle file(path, O_RDONLY | O_NONBLOCK, "Cannot read");
    if (::fstat(file.fd(), &st) != 0)
        throw FailureCode::FromErrno(errno, "Cannot read", path);
    if (S_ISDIR(st.st_mode))
        throw FailureCode::FromErrno(EISDIR, "Cannot read", path);
    return file;
}

// Reads a regular file to the length it has now, or a shorter one if it
// shrinks meanwhile.
Bytes ReadRegular(FileHandle& file, std::size_t length, const std::string& path)
{
    Bytes bytes(length);
    std::size_t got = 0;
    while (got < length) {
        const std::size_t n = ReadSome(file.fd(), bytes.data() + got, length - got, path);
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    return bytes;
}

// Reads a pipe or a device to its end, but never beyond ReadLimit.
Bytes ReadStream(FileHandle& file, const std::string& path)
{
    Bytes bytes;
    unsigned char chunk[65536];
    for (;;) {
        const std::size_t n = ReadSome(file.fd(), chunk, sizeof chunk, path);
        if (n == 0)
            return bytes;
        if (bytes.size() + n > ReadLimit)
            throw TooLarge(path);
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

struct LinkTarget {
    std::string path;
    bool exists = false;
    struct stat st {};  // what the target is, when it exists
};
// The file that a chain of symbolic links at `path` ends in (which need not
// exist yet): replacing a file must replace the link's target, not the link.
LinkTarget FollowLinks(const std::string& path)
{
    LinkTarget target{path};
    for (int hops = 0; hops < 40; ++hops) {
        if (::lstat(target.path.c_str(), &target.st) != 0) {
            if (errno != ENOENT)
                throw FailureCode::FromErrno(errno, "Cannot write", path);
            return target;
        }
        if (!S_ISLNK(target.st.st_mode)) {
            target.exists = true;
            return target;
        }
        const auto size = target.st.st_size;
        std::string link(static_cast<std::size_t>(size > 0 ? size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(target.path.c_str(), link.data(), link.size());
        if (n < 0)
            throw FailureCode::FromErrno(errno, "Cannot follow the link", path);
        link.resize(static_cast<std::size_t>(n));
        target.path = link.front() == '/' ? link : FolderOf(target.path) + "/" + link;
    }
    throw FailureCode::FromErrno(ELOOP, "Cannot follow the link", path);
}

// A new file beside the one it is to replace, readable by the user alone
// until it is finished; unlinked again unless it was renamed into place.
class TemporaryFile {
public:
    TemporaryFile(const std::string& target, const std::string& shownPath)
        : path_(FolderOf(target) + "/.pelvane-XXXXXX")
    {
        const int fd = ::mkostemp(path_.data(), O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            path_.clear();
            throw FailureCode::FromErrno(error, "Cannot write", shownPath);
        }
        file_ = FileHandle(fd, shownPath, "Cannot write");
    }
    ~TemporaryFile()
    {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    TemporaryFile(TemporaryFile&& other) noexcept
        : path_(std::exchange(other.path_, std::string())), file_(std::move(other.file_))
    {
    }
    TemporaryFile& operator=(TemporaryFile&&) = delete;

    int fd() const { return file_.fd(); }
    const std::string& path() const { return path_; }
    void Close() { file_.Close(); }
    // The file now lives under another name: nothing to clean up.
    void Keep() { path_.clear(); }

private:
    std::string path_;
    FileHandle file_;
};

// The mode a newly created file gets: 0666 less the process's umask.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes a device, a pipe or any other file that is not a regular one in
// place: there is nothing to rename over it. Without blocking, so that a
// pipe without a reader fails at once and one whose reader stops reading
// fails after PipeWait.
void WriteInPlace(const std::string& target, const Bytes& bytes, const std::string& shownPath)
{
    FileHandle file(target, O_WRONLY | O_TRUNC | O_NONBLOCK, "Cannot write");
    WriteAll(file.fd(), bytes, shownPath);
    file.Close();
}

}  // namespace

Bytes ReadWholeFile(const std::string& path)
{
    struct stat st {};
    FileHandle file = OpenForReading(path, st);
    Bytes bytes;
    if (S_ISREG(st.st_mode)) {
        if (static_cast<std::uint64_t>(st.st_size) > ReadLimit)
            throw TooLarge(path);
        bytes = ReadRegular(file, static_cast<std::size_t>(st.st_size), path);
    } else {
        bytes = ReadStream(file, path);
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
    Bytes bytes = ReadRegular(file, std::min(static_cast<std::size_t>(st.st_size), limit), path);
    file.Close();
    return bytes;
}

void WriteOver(const std::string& path, const Bytes& bytes)
{
    // A link planted at the path must not redirect the write elsewhere.
    FileHandle file(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK, "Cannot write");
    WriteAll(file.fd(), bytes, path);
    file.Close();
}

namespace {

// A new file made to replace another: the file it replaces (a symbolic
// link's target), and the finished new file beside it, or none when the
// target was written in place.
struct Replacement {
    std::string target;
    std::optional<TemporaryFile> temporary;
};

// Everything of replacing a file but the flush and the rename. `onDisk` is
// called with the new file's descriptor and its folder before anything is
// written to it; `newFileMode` gives the mode of a file that is new.
template <class OnDisk, class NewFileModeOf>
Replacement PrepareReplacement(const std::string& path, const Bytes& bytes, OnDisk onDisk, NewFileModeOf newFileMode)
{
    const LinkTarget link = FollowLinks(path);
    Replacement replacement{link.path, std::nullopt};
    const std::string& target = link.path;
    const bool exists = link.exists;
    const struct stat& st = link.st;
    if (exists && !S_ISREG(st.st_mode)) {
        WriteInPlace(target, bytes, path);
        return replacement;
    }
    // A file the user may not write stays as it is, as it would if it were
    // written in place.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        throw FailureCode::FromErrno(errno, "Cannot write", path);

    TemporaryFile& temporary = replacement.temporary.emplace(target, path);
    onDisk(temporary.fd(), FolderOf(target));
    WriteAll(temporary.fd(), bytes, path);
    // The final mode is set before the name appears, never after.
    if (::fchmod(temporary.fd(), exists ? (st.st_mode & 07777) : newFileMode()) != 0)
        throw FailureCode::FromErrno(errno, "Cannot write", path);
    return replacement;
}

void PutInPlace(Replacement& replacement, const std::string& path)
{
    if (::rename(replacement.temporary->path().c_str(), replacement.target.c_str()) != 0)
        throw FailureCode::FromErrno(errno, "Cannot replace", path);
    replacement.temporary->Keep();
}

}  // namespace

void ReplaceFile(const std::string& path, const Bytes& bytes)
{
    Replacement replacement = PrepareReplacement(path, bytes, [](int, const std::string&) {}, NewFileMode);
    if (!replacement.temporary)
        return;
    // The bytes reach the disk before the name does, so that a crash leaves
    // either the old file or the new one, never an empty one.
    if (::fsync(replacement.temporary->fd()) != 0)
        throw FailureCode::FromErrno(errno, "Cannot write", path);
    replacement.temporary->Close();
    PutInPlace(replacement, path);
}

struct ReplaceBatch::Entry {
    std::string path;  // as given to Add, for the failures
    Replacement replacement;
    dev_t fileSystem = 0;
};

ReplaceBatch::ReplaceBatch() = default;
ReplaceBatch::~ReplaceBatch() = default;

std::size_t ReplaceBatch::Size() const
{
    return entries_.size();
}

void ReplaceBatch::Add(const std::string& path, const Bytes& bytes)
{
    dev_t fileSystem = 0;
    const auto onDisk = [&](int fd, const std::string& folder) {
        if (const auto known = folders_.find(folder); known != folders_.end()) {
            fileSystem = known->second;
            return;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            throw FailureCode::FromErrno(errno, "Cannot write", path);
        fileSystem = st.st_dev;
        if (fileSystems_.count(fileSystem) == 0) {
            const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (copy < 0)
                throw FailureCode::FromErrno(errno, "Cannot write", path);
            fileSystems_.emplace(fileSystem, FileHandle(copy, path, "Cannot write"));
        }
        folders_.emplace(folder, fileSystem);
    };
    const auto newFileMode = [this] {
        if (newFileMode_ == NoMode)
            newFileMode_ = NewFileMode();
        return newFileMode_;
    };
    Replacement replacement = PrepareReplacement(path, bytes, onDisk, newFileMode);
    // Closed now, so that a thousand files need no thousand descriptors.
    if (replacement.temporary)
        replacement.temporary->Close();
    entries_.push_back({path, std::move(replacement), fileSystem});
}

std::vector<ReplaceBatch::Failure> ReplaceBatch::Commit()
{
    // The bytes reach the disk before the names do, as in ReplaceFile.
    std::map<dev_t, int> flushErrors;
    for (auto& [fileSystem, handle] : fileSystems_)
        flushErrors[fileSystem] = ::syncfs(handle.fd()) == 0 ? 0 : errno;
    std::vector<Failure> failures;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (!entry.replacement.temporary)
            continue;  // written in place already
        try {
            if (const int error = flushErrors[entry.fileSystem])
                throw FailureCode::FromErrno(error, "Cannot write", entry.path);
            PutInPlace(entry.replacement, entry.path);
        } catch (const FailureCode& failure) {
            failures.push_back({i, failure});
        }
    }
    entries_.clear();  // removes the temporary files that are left
    fileSystems_.clear();
    folders_.clear();
    newFileMode_ = NoMode;
    return failures;
}

void RemoveFile(const std::string& path)
{
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return;
    const int error = errno;
    // A read-only or foreign folder refuses even to look for a name to
    // unlink; a name that is not there is no failure all the same.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
        return;
    throw FailureCode::FromErrno(error, "Cannot remove", path);
}

void DeleteFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0)
        throw FailureCode::FromErrno(errno, "Cannot delete", path);
}

namespace {

// The scratch file while it exists: its name goes with it on every path,
// unless another name has taken its place meanwhile.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& path)
        : path_(path), file_(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, "Cannot write", 0600)
    {
    }
    ~ScratchFile() { Unlink(); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    int fd() const { return file_.fd(); }
    // Removes the name if it still is this file's.
    void Unlink()
    {
        if (file_.fd() < 0)
            return;
        struct stat mine {}, named {};
        if (::fstat(file_.fd(), &mine) == 0 && ::lstat(path_.c_str(), &named) == 0 && mine.st_dev == named.st_dev
            && mine.st_ino == named.st_ino)
            ::unlink(path_.c_str());
        file_ = FileHandle();
    }

private:
    std::string path_;
    FileHandle file_;
};

}  // namespace

Bytes ScratchRoundTrip(const std::string& path, const Bytes& bytes)
{
    RemoveFile(path);  // a stale scratch file, left by a crash
    ScratchFile scratch(path);
    WriteAll(scratch.fd(), bytes, path);
    if (::lseek(scratch.fd(), 0, SEEK_SET) != 0)
        throw FailureCode::FromErrno(errno, "Cannot read", path);
    Bytes back(bytes.size());
    std::size_t got = 0;
    while (got < back.size()) {
        const std::size_t n = ReadSome(scratch.fd(), back.data() + got, back.size() - got, path);
        if (n == 0)
            break;
        got += n;
    }
    back.resize(got);
    scratch.Unlink();
    return back;
}

}  // namespace pelvane

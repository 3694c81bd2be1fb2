#include "core/ReplaceFile.h"

#include "core/FileReading.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <optional>
#include <pthread.h>
#include <random>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

#include "core/Names.h"
#include "core/OwnFiles.h"

namespace pelvane {

// Named, where a file's own helpers are usually unnamed: a batch's entries
// hold a Replacement, and gcc warns of a class that holds a type of an
// unnamed namespace when the file is compiled within another (the unity
// build).
namespace replacing {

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
        const std::string folder = FolderOf(target.path);
        if (!SystemFollows(target.st, folder))
            throw FailureCode(EACCES, "Cannot write \"" + path + "\": \"" + target.path
                                          + "\" is another user's symbolic link in a folder that everyone may "
                                            "write to, which is not followed");
        const auto size = target.st.st_size;
        std::string link(static_cast<std::size_t>(size > 0 ? size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(target.path.c_str(), link.data(), link.size());
        if (n < 0)
            throw FailureCode::FromErrno(errno, "Cannot follow the link", path);
        link.resize(static_cast<std::size_t>(n));
        target.path = link.front() == '/' ? link : folder + "/" + link;
    }
    throw FailureCode::FromErrno(ELOOP, "Cannot follow the link", path);
}

// A new file that has a name before it takes its place is named this and
// six letters or digits (mkostemp's too).
constexpr const char* TemporaryPrefix = ".pelvane-";
constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Six letters or digits for a name of our own.
std::string RandomPart()
{
    std::random_device random;
    std::string part(6, '\0');
    for (char& c : part)
        c = Letters[random() % (sizeof Letters - 1)];
    return part;
}

bool IsTemporaryName(const std::string& name)
{
    const std::size_t prefix = std::char_traits<char>::length(TemporaryPrefix);
    return name.size() == prefix + 6 && name.compare(0, prefix, TemporaryPrefix) == 0
           && name.find_first_not_of(Letters, prefix) == std::string::npos;
}

// Removes the new files that a killed writer left named in the folder. A
// running writer holds its new file locked from its making until it has
// taken its place or is gone again (TemporaryFile); mkostemp names one a
// moment before it is locked, while it is still empty, so an empty one
// stays for a minute. Only the user's own regular files are touched.
void RemoveLeftTemporaries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(dir))
        if (IsTemporaryName(entry->d_name))
            left.push_back(folder + "/" + entry->d_name);
    ::closedir(dir);
    for (const std::string& path : left) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid()
            && (opened.st_size > 0 || std::time(nullptr) - opened.st_mtime > 60)
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// A new file in a folder. It has no name until PutInPlace gives it one, so
// that a killed process leaves nothing behind, and no one else can open it
// meanwhile: it is made with `mode` (less the umask) at once.
// Where the file system cannot make a file without a name, it is named at
// once (".pelvane-" and six letters), readable by the user alone until it is
// finished, and unlinked again on every path but the rename. It is locked
// (flock) while it may have a name, so that no other writer takes it for
// one a killed writer left (RemoveLeftTemporaries).
class TemporaryFile {
public:
    TemporaryFile(const std::string& folder, const std::string& shownPath, mode_t mode)
        : folder_(folder), shown_(shownPath)
    {
        int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd < 0 && NoNamelessFiles(errno)) {
            name_ = folder + "/" + TemporaryPrefix + "XXXXXX";
            fd = ::mkostemp(name_.data(), O_CLOEXEC);
            if (fd < 0)
                name_.clear();
        }
        if (fd < 0)
            throw FailureCode::FromErrno(errno, "Cannot write", shownPath);
        file_ = FileHandle(fd, shownPath, "Cannot write");
        // Where the file system has no locks, no other writer can take one either.
        ::flock(fd, LOCK_EX | LOCK_NB);
    }
    ~TemporaryFile()
    {
        if (!name_.empty())
            ::unlink(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    TemporaryFile(TemporaryFile&& other) noexcept
        : folder_(std::move(other.folder_)), shown_(std::move(other.shown_)),
          name_(std::exchange(other.name_, std::string())), file_(std::move(other.file_))
    {
    }
    TemporaryFile& operator=(TemporaryFile&&) = delete;

    int Descriptor() const { return file_.Descriptor(); }
    bool Named() const { return !name_.empty(); }

    // Gives the finished file the name `target`: a file where there was
    // none takes it at once, in one call that leaves nothing behind if it
    // fails; one that replaces another is named beside it and renamed over
    // it. The signals that end a program wait meanwhile, so that only
    // SIGKILL, between those two calls, can leave a name behind.
    void PutInPlace(const std::string& target, bool replacing)
    {
        if (name_.empty() && !replacing) {
            if (::linkat(AT_FDCWD, Self().c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                file_.Close();
                return;
            }
            if (errno != EEXIST)
                throw FailureCode::FromErrno(errno, "Cannot replace", shown_);
        }
        const SignalsHeldOff heldOff;
        if (name_.empty())
            LinkBeside();
        // The lock stays with a copy of the descriptor until the rename, so
        // that the close still reports a late write error first.
        const int copy = ::fcntl(file_.Descriptor(), F_DUPFD_CLOEXEC, 0);
        const FileHandle lockHolder = copy >= 0 ? FileHandle(copy, shown_, "Cannot replace") : FileHandle();
        file_.Close();
        if (::rename(name_.c_str(), target.c_str()) != 0)
            throw FailureCode::FromErrno(errno, "Cannot replace", shown_);
        name_.clear();
    }

private:
    // Blocks SIGINT, SIGTERM, SIGHUP and SIGQUIT for its lifetime.
    class SignalsHeldOff {
    public:
        SignalsHeldOff()
        {
            sigset_t ending;
            ::sigemptyset(&ending);
            for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
                ::sigaddset(&ending, signal);
            ::pthread_sigmask(SIG_BLOCK, &ending, &old_);
        }
        ~SignalsHeldOff() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
        SignalsHeldOff(const SignalsHeldOff&) = delete;
        SignalsHeldOff& operator=(const SignalsHeldOff&) = delete;

    private:
        sigset_t old_;
    };

    // The file through /proc, which linkat can give a name without
    // privileges.
    std::string Self() const { return "/proc/self/fd/" + std::to_string(file_.Descriptor()); }

    void LinkBeside()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = folder_ + "/" + TemporaryPrefix + RandomPart();
            if (::linkat(AT_FDCWD, Self().c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = std::move(name);
                return;
            }
            if (errno != EEXIST)
                break;
        }
        throw FailureCode::FromErrno(errno, "Cannot replace", shown_);
    }

    std::string folder_;
    std::string shown_;
    std::string name_;  // empty while the file has no name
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
// pipe without a reader fails at once and one whose reader is slow fails
// at the deadline.
void WriteInPlace(const std::string& target, const Bytes& bytes, const FileLimits& limits,
                  const std::string& shownPath)
{
    FileHandle file(target, O_WRONLY | O_TRUNC | O_NONBLOCK, "Cannot write");
    WriteAll(file.Descriptor(), bytes, Deadline(limits.pipeWait), "Cannot write", shownPath);
    file.Close();
}

// A new file made to replace another: the file it replaces (a symbolic
// link's target), and the finished new file, or none when the target was
// written in place.
struct Replacement {
    std::string target;
    bool targetExists;
    std::optional<TemporaryFile> temporary;
};

struct ReplacementOptions {
    mode_t newFileMode;  // the mode of a file where there was none
    FileLimits limits;
    // The folders whose leftovers are gone already, for a batch: each is
    // looked through once. Null: looked through at each replacement.
    std::set<std::string>* cleaned = nullptr;
};

// Everything of replacing a file but the flush and the rename.
Replacement PrepareReplacement(const std::string& path, const Bytes& bytes, const ReplacementOptions& options)
{
    LinkTarget link = FollowLinks(path);
    // A link that only the system can follow, as /dev/stdout's through
    // /proc to "pipe:[1234]", ends in the pipe or device the path itself
    // names. (A regular file there came meanwhile: it is replaced as the
    // link's target, as before.)
    struct stat named {};
    if (!link.exists && link.path != path && ::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
        link = {path, true, named};
    Replacement replacement{link.path, link.exists, std::nullopt};
    const std::string& target = link.path;
    const bool exists = link.exists;
    const struct stat& st = link.st;
    if (exists && !S_ISREG(st.st_mode)) {
        WriteInPlace(target, bytes, options.limits, path);
        return replacement;
    }
    // A file the user may not write stays as it is, as it would if it were
    // written in place.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        throw FailureCode::FromErrno(errno, "Cannot write", path);

    // A file where there was none is made as open(2) would make it; one
    // that replaces another is given the old one's mode. The final mode is
    // set before the name appears, never after. Bytes the user chose must
    // not run with the rights of whoever replaced the file.
    const std::string folder = FolderOf(target);
    if (!options.cleaned || options.cleaned->insert(folder).second)
        RemoveLeftTemporaries(folder);
    TemporaryFile& temporary = replacement.temporary.emplace(folder, path, exists ? 0600 : 0666);
    WriteAll(temporary.Descriptor(), bytes, Deadline(options.limits.pipeWait), "Cannot write", path);
    if (exists || temporary.Named()) {
        const mode_t mode = exists ? st.st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID) : options.newFileMode;
        if (::fchmod(temporary.Descriptor(), mode) != 0)
            throw FailureCode::FromErrno(errno, "Cannot write", path);
    }
    return replacement;
}

}  // namespace replacing

WrittenOver WhatWouldBeWrittenOver(const std::string& path, const Bytes& bytes)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return WrittenOver::Nothing;
    if (static_cast<std::size_t>(st.st_size) == bytes.size()) {
        try {
            // A regular file alone is read, should a pipe take its name meanwhile.
            if (ReadRegularFileStart(path, bytes.size() + 1) == bytes)
                return WrittenOver::SameBytes;
        } catch (const FailureCode&) {
            // Unreadable: it may hold anything, so it counts as other bytes.
        }
    }
    return WrittenOver::OtherBytes;
}

bool ShouldWrite(const std::string& path, const Bytes& bytes, bool overwrite)
{
    switch (WhatWouldBeWrittenOver(path, bytes)) {
    case WrittenOver::Nothing:
        return true;
    case WrittenOver::SameBytes:
        return false;
    case WrittenOver::OtherBytes:
        break;
    }
    if (!overwrite)
        throw FailureCode(EEXIST, "\"" + path + "\" holds other bytes and was left as it is; --overwrite replaces it");
    return true;
}

void ReplaceFile(const std::string& path, const Bytes& bytes, const FileLimits& limits)
{
    replacing::Replacement replacement =
        replacing::PrepareReplacement(path, bytes, {replacing::NewFileMode(), limits});
    if (!replacement.temporary)
        return;
    // The bytes reach the disk before the name does, so that a crash leaves
    // either the old file or the new one, never an empty one.
    if (::fsync(replacement.temporary->Descriptor()) != 0)
        throw FailureCode::FromErrno(errno, "Cannot write", path);
    replacement.temporary->PutInPlace(replacement.target, replacement.targetExists);
}

struct ReplaceBatch::Entry {
    std::string path;  // as given to Add, for the failures
    replacing::Replacement replacement;
    dev_t fileSystem = 0;
};

namespace {

// The bytes that may wait on a file system before a flush of it begins
// beside the work.
constexpr std::size_t EarlyFlushBytes = 8 << 20;

// How many new files a batch keeps open at most: well within the
// process's limit of descriptors, whatever else it has open.
std::size_t MostWaiting()
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
        return 1024;
    return std::clamp<std::size_t>(static_cast<std::size_t>(files.rlim_cur) / 4, 1, 1024);
}

}  // namespace

ReplaceBatch::ReplaceBatch(const FileLimits& limits)
    : limits_(limits), newFileMode_(replacing::NewFileMode()), mostWaiting_(MostWaiting())
{
}
ReplaceBatch::~ReplaceBatch() = default;

std::size_t ReplaceBatch::Size() const
{
    return added_ + entries_.size();
}

void ReplaceBatch::Add(const std::string& path, const Bytes& bytes)
{
    if (entries_.size() >= mostWaiting_)
        PutWaitingInPlace();
    replacing::Replacement replacement =
        replacing::PrepareReplacement(path, bytes, {newFileMode_, limits_, &cleanedFolders_});
    dev_t fileSystem = 0;
    if (replacing::TemporaryFile* temporary = replacement.temporary ? &*replacement.temporary : nullptr) {
        struct stat st {};
        if (::fstat(temporary->Descriptor(), &st) != 0)
            throw FailureCode::FromErrno(errno, "Cannot write", path);
        fileSystem = st.st_dev;
        // A copy of the descriptor shares its opening, which came before
        // any write to the new file.
        auto known = fileSystems_.find(fileSystem);
        if (known == fileSystems_.end()) {
            const int copy = ::fcntl(temporary->Descriptor(), F_DUPFD_CLOEXEC, 0);
            if (copy < 0)
                throw FailureCode::FromErrno(errno, "Cannot write", path);
            known = fileSystems_.try_emplace(fileSystem, FileSystem{FileHandle(copy, path, "Cannot write"), 0, 0, {}})
                        .first;
        }
        known->second.unflushed += bytes.size();
        if (known->second.unflushed >= EarlyFlushBytes)
            BeginFlush(known->second);
    }
    entries_.push_back({path, std::move(replacement), fileSystem});
}

void ReplaceBatch::EndFlush(FileSystem& fileSystem)
{
    if (!fileSystem.earlyFlush.valid())
        return;
    const int error = fileSystem.earlyFlush.get();
    if (fileSystem.earlyError == 0)
        fileSystem.earlyError = error;
}

void ReplaceBatch::BeginFlush(FileSystem& fileSystem)
{
    if (fileSystem.earlyFlush.valid()
        && fileSystem.earlyFlush.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    EndFlush(fileSystem);
    const int fd = fileSystem.handle.Descriptor();
    try {
        fileSystem.earlyFlush = std::async(std::launch::async, [fd] { return ::syncfs(fd) == 0 ? 0 : errno; });
        fileSystem.unflushed = 0;
    } catch (const std::system_error&) {
        // No thread to spare: Commit's flush does it all, as it would anyway.
    } catch (const std::bad_alloc&) {
        // No memory for one: the same.
    }
}

void ReplaceBatch::PutWaitingInPlace()
{
    // The bytes reach the disk before the names do, as in ReplaceFile: by
    // a flush that begins once every file is written. An early flush may
    // have seen, and so taken, a write error that the last one no longer
    // reports; it fails the file system's files just as well.
    std::map<dev_t, int> flushErrors;
    for (auto& [device, fileSystem] : fileSystems_) {
        EndFlush(fileSystem);
        const int last = ::syncfs(fileSystem.handle.Descriptor()) == 0 ? 0 : errno;
        flushErrors[device] = fileSystem.earlyError != 0 ? fileSystem.earlyError : last;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (!entry.replacement.temporary)
            continue;  // written in place already
        try {
            if (const int error = flushErrors[entry.fileSystem])
                throw FailureCode::FromErrno(error, "Cannot write", entry.path);
            entry.replacement.temporary->PutInPlace(entry.replacement.target, entry.replacement.targetExists);
        } catch (const FailureCode& failure) {
            failures_.push_back({added_ + i, failure});
        }
    }
    added_ += entries_.size();
    entries_.clear();  // removes the temporary files that are left
    fileSystems_.clear();
}

std::vector<ReplaceBatch::Failure> ReplaceBatch::Commit()
{
    PutWaitingInPlace();
    added_ = 0;
    return std::exchange(failures_, {});
}

}  // namespace pelvane

#include "Conversions.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FailureCode.h"
#include "FileHandle.h"

namespace pelvane {

namespace {

void WriteAll(int fd, const Bytes& bytes, const std::string& path)
{
    const unsigned char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FailureCode::FromErrno(errno, "Cannot write", path);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that a chain of symbolic links at `path` ends in (which need not
// exist yet): replacing a file must replace the link's target, not the link.
std::string FollowLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0)
            throw FailureCode::FromErrno(errno, "Cannot follow the link", path);
        link.resize(static_cast<std::size_t>(n));
        current = link.front() == '/' ? link : FolderOf(current) + "/" + link;
    }
    throw FailureCode::FromErrno(ELOOP, "Cannot follow the link", path);
}

// A new file beside the one it is to replace; unlinked again unless it was
// renamed into place.
class TemporaryFile {
public:
    TemporaryFile(const std::string& target, const std::string& shownPath)
    {
        static std::atomic<unsigned> counter{0};
        const std::string folder = FolderOf(target);
        // Cut so that the temporary name stays within the 255 bytes a name
        // may have, whatever the target's name.
        const std::string base = target.substr(target.rfind('/') + 1).substr(0, 200);
        for (int attempt = 0;; ++attempt) {
            const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
            path_ = folder + "/." + base + ".pelvane-" + std::to_string(::getpid()) + "-"
                    + std::to_string(stamp % 1000000) + std::to_string(counter++);
            const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                file_ = FileHandle(fd, shownPath, "Cannot write");
                return;
            }
            if (errno != EEXIST || attempt == 100) {
                const int error = errno;
                path_.clear();
                throw FailureCode::FromErrno(error, "Cannot write", shownPath);
            }
        }
    }
    ~TemporaryFile()
    {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return file_.fd(); }
    const std::string& path() const { return path_; }
    void Close() { file_.Close(); }
    // The file now lives under another name: nothing to clean up.
    void Keep() { path_.clear(); }

private:
    FileHandle file_;
    std::string path_;
};

// Writes a device, a pipe or any other file that is not a regular one in
// place: there is nothing to rename over it.
void WriteInPlace(const std::string& target, const Bytes& bytes, const std::string& shownPath)
{
    // O_NONBLOCK keeps a pipe without a reader from hanging the program.
    FileHandle file(target, O_WRONLY | O_TRUNC | O_NONBLOCK, "Cannot write");
    const int flags = ::fcntl(file.fd(), F_GETFL);
    if (flags >= 0)
        ::fcntl(file.fd(), F_SETFL, flags & ~O_NONBLOCK);
    WriteAll(file.fd(), bytes, shownPath);
    file.Close();
}

// Empty bytes with room for `capacity`. A large buffer asks for huge pages:
// touching 64 MiB page by page costs more than reading it from the cache.
Bytes WithCapacity(std::size_t capacity)
{
    Bytes bytes;
    bytes.reserve(capacity);
    constexpr std::size_t Large = std::size_t(4) << 20, Page = 4096;
    if (capacity >= Large) {
        const auto start = (reinterpret_cast<std::uintptr_t>(bytes.data()) + Page - 1) & ~(Page - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(bytes.data()) + capacity) & ~(Page - 1);
        if (end > start)
            ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);  // only advice
    }
    return bytes;
}

}  // namespace

Bytes TextureToBitmap(const Bytes& texture)
{
    Bytes bitmap = WithCapacity(App.HeaderTemplate.size() + texture.size());
    bitmap.insert(bitmap.end(), App.HeaderTemplate.begin(), App.HeaderTemplate.end());
    bitmap.insert(bitmap.end(), texture.begin(), texture.end());
    return bitmap;
}

Bytes BitmapToTexture(const Bytes& bitmap)
{
    if (bitmap.size() <= HeaderSize)
        return {};
    Bytes texture = WithCapacity(bitmap.size() - HeaderSize);
    texture.insert(texture.end(), bitmap.begin() + HeaderSize, bitmap.end());
    return texture;
}

bool LooksLikeBitmap(const Bytes& bytes)
{
    return bytes.size() >= BitmapSignature.size()
           && std::equal(BitmapSignature.begin(), BitmapSignature.end(), bytes.begin(),
                         [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

Bytes ReadFileStart(const std::string& path, std::size_t limit)
{
    FileHandle file(path, O_RDONLY, "Cannot read");
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0)
        throw FailureCode::FromErrno(errno, "Cannot read", path);
    if (S_ISDIR(st.st_mode))
        throw FailureCode::FromErrno(EISDIR, "Cannot read", path);

    // A regular file is read to the length it has when it is opened; one
    // without a length (a pipe, a device) is read to its end.
    const bool regular = S_ISREG(st.st_mode);
    const std::size_t expected = regular ? std::min(static_cast<std::size_t>(st.st_size), limit) : 0;
    Bytes bytes = WithCapacity(expected);
    bytes.resize(expected);
    std::size_t got = 0;
    const auto readSome = [&](unsigned char* into, std::size_t most) {
        for (;;) {
            const ssize_t n = ::read(file.fd(), into, most);
            if (n >= 0)
                return static_cast<std::size_t>(n);
            if (errno != EINTR)
                throw FailureCode::FromErrno(errno, "Cannot read", path);
        }
    };
    while (got < bytes.size()) {
        const std::size_t n = readSome(bytes.data() + got, bytes.size() - got);
        if (n == 0)
            break;  // the file shrank while it was read
        got += n;
    }
    bytes.resize(got);
    unsigned char chunk[65536];
    while (!regular && got < limit) {
        const std::size_t n = readSome(chunk, std::min(sizeof chunk, limit - got));
        if (n == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        got += n;
    }
    file.Close();
    return bytes;
}

Bytes ReadWholeFile(const std::string& path)
{
    return ReadFileStart(path, static_cast<std::size_t>(-1));
}

void WriteOver(const std::string& path, const Bytes& bytes)
{
    // A link planted at the path must not redirect the write elsewhere.
    FileHandle file(path, O_WRONLY | O_CREAT | O_NOFOLLOW, "Cannot write");
    WriteAll(file.fd(), bytes, path);
    file.Close();
}

void ReplaceFile(const std::string& path, const Bytes& bytes)
{
    const std::string target = FollowLinks(path);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        throw FailureCode::FromErrno(errno, "Cannot write", path);
    if (exists && !S_ISREG(st.st_mode)) {
        WriteInPlace(target, bytes, path);
        return;
    }
    // A file the user may not write stays as it is, as it would if it were
    // written in place.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        throw FailureCode::FromErrno(errno, "Cannot write", path);

    TemporaryFile temporary(target, path);
    WriteAll(temporary.fd(), bytes, path);
    if (exists && ::fchmod(temporary.fd(), st.st_mode & 07777) != 0)
        throw FailureCode::FromErrno(errno, "Cannot write", path);
    // The bytes reach the disk before the name does, so that a crash leaves
    // either the old file or the new one, never an empty one.
    if (::fsync(temporary.fd()) != 0)
        throw FailureCode::FromErrno(errno, "Cannot write", path);
    temporary.Close();
    if (::rename(temporary.path().c_str(), target.c_str()) != 0)
        throw FailureCode::FromErrno(errno, "Cannot replace", path);
    temporary.Keep();
}

void RemoveFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw FailureCode::FromErrno(errno, "Cannot remove", path);
}

void DeleteFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0)
        throw FailureCode::FromErrno(errno, "Cannot delete", path);
}

}  // namespace pelvane

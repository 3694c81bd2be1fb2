// Loaded with LD_PRELOAD: logs the calls that put a finished file in place,
// fchmod, fsync, syncfs, linkat and rename, and every open that may create
// a file with the mode the file then has, one line each, to the file that
// PELVANE_SYSCALL_LOG names. Fails fsync with EIO while PELVANE_FAIL_FSYNC
// is set, and syncfs while PELVANE_FAIL_SYNCFS is, or once while the file
// that PELVANE_FAIL_SYNCFS_ONCE names exists (taking it away). Refuses to
// make files without a name (O_TMPFILE) while PELVANE_NO_TMPFILE is set, as
// some file systems do. Without those it only passes the calls on.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <class F> F Next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Log(const char* format, ...)
{
    const char* log = std::getenv("PELVANE_SYSCALL_LOG");
    if (!log)
        return;
    const int saved = errno;
    char line[3 * PATH_MAX];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Not through our own open, which would log this one.
    static const auto realOpen = Next<int (*)(const char*, int, ...)>("open");
    const int fd = realOpen(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (length > 0 && ::write(fd, line, static_cast<std::size_t>(length)) < 0) {
        }
        ::close(fd);
    }
    errno = saved;
}

// The path a descriptor is open on.
const char* PathOf(int fd, char (&path)[PATH_MAX])
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
    return path;
}

// A creating open, as "open PATH O_CREAT|O_EXCL|O_NOFOLLOW 0600" or "open
// FOLDER O_TMPFILE|O_EXCL 0600": the flags
// that decide what may be opened, and the mode the file has once open,
// which exists only while the file does.
int LoggedOpen(int (*next)(const char*, int, ...), const char* path, int flags, va_list args)
{
    mode_t mode = 0;
    const bool creates = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
    if (creates)
        mode = static_cast<mode_t>(va_arg(args, unsigned));
    if ((flags & O_TMPFILE) == O_TMPFILE && std::getenv("PELVANE_NO_TMPFILE")) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = next(path, flags, mode);
    if (creates && std::getenv("PELVANE_SYSCALL_LOG")) {
        const int saved = errno;
        struct stat st {};
        char made[16] = "failed";
        if (fd >= 0 && ::fstat(fd, &st) == 0)
            std::snprintf(made, sizeof made, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        Log("open %s %s%s%s%s %s\n", path, (flags & O_TMPFILE) == O_TMPFILE ? "O_TMPFILE" : "O_CREAT",
            flags & O_EXCL ? "|O_EXCL" : "", flags & O_NOFOLLOW ? "|O_NOFOLLOW" : "", flags & O_TRUNC ? "|O_TRUNC" : "",
            made);
        errno = saved;
    }
    return fd;
}

}  // namespace

extern "C" {

// open and open64 are one call under two names; the program may use either.
int open(const char* path, int flags, ...)
{
    static const auto next = Next<int (*)(const char*, int, ...)>("open");
    va_list args;
    va_start(args, flags);
    const int fd = LoggedOpen(next, path, flags, args);
    va_end(args);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    static const auto next = Next<int (*)(const char*, int, ...)>("open64");
    va_list args;
    va_start(args, flags);
    const int fd = LoggedOpen(next, path, flags, args);
    va_end(args);
    return fd;
}

int syncfs(int fd)
{
    static const auto next = Next<int (*)(int)>("syncfs");
    char path[PATH_MAX];
    Log("syncfs %s\n", PathOf(fd, path));
    const char* once = std::getenv("PELVANE_FAIL_SYNCFS_ONCE");
    if (std::getenv("PELVANE_FAIL_SYNCFS") || (once && ::unlink(once) == 0)) {
        errno = EIO;
        return -1;
    }
    return next(fd);
}

int fchmod(int fd, mode_t mode)
{
    static const auto next = Next<int (*)(int, mode_t)>("fchmod");
    char path[PATH_MAX];
    Log("fchmod %s %04o\n", PathOf(fd, path), static_cast<unsigned>(mode));
    return next(fd, mode);
}

int fsync(int fd)
{
    static const auto next = Next<int (*)(int)>("fsync");
    char path[PATH_MAX];
    struct stat st {};
    ::fstat(fd, &st);
    Log("fsync %s %lld bytes\n", PathOf(fd, path), static_cast<long long>(st.st_size));
    if (std::getenv("PELVANE_FAIL_FSYNC")) {
        errno = EIO;
        return -1;
    }
    return next(fd);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    static const auto next = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    char path[PATH_MAX] = "";
    int fd = -1;
    if (std::sscanf(from, "/proc/self/fd/%d", &fd) == 1)
        PathOf(fd, path);
    Log("linkat %s %s\n", path[0] ? path : from, to);
    return next(fromFolder, from, toFolder, to, flags);
}


int rename(const char* from, const char* to)
{
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    Log("rename %s %s\n", from, to);
    return next(from, to);
}

}  // extern "C"

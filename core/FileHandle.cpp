/*
 * Owns one descriptor per FileHandle: opening retries on EINTR and adds O_CLOEXEC, moves hand the
 * descriptor over and leave -1 behind, and the destructor closes silently while Close reports
 * failure.
 */
#include "core/FileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "core/FailureCode.h"

namespace pelvane {

FileHandle::FileHandle(const std::string& path, int flags, const std::string& action, mode_t mode)
    : path_(path), action_(action)
{
    do {
        // O_CLOEXEC keeps the descriptor from leaking into programs this process executes.
        fd_ = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        throw FailureCode::FromErrno(errno, action, path);
}

FileHandle::FileHandle(int fd, const std::string& path, const std::string& action)
    : fd_(fd), path_(path), action_(action)
{
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), action_(std::move(other.action_))
{
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // The self-check keeps a self-move from closing the descriptor it would then keep.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        action_ = std::move(other.action_);
    }
    return *this;
}

FileHandle::~FileHandle()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void FileHandle::Close()
{
    const int fd = fd_;
    // Cleared before closing so that a throw leaves no descriptor for the destructor to close a
    // second time.
    fd_ = -1;
    // close(2) must not be retried on EINTR on Linux: the descriptor is gone.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
        throw FailureCode::FromErrno(errno, action_, path_);
}

bool NoNamelessFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

}  // namespace pelvane

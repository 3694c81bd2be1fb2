/*
 * Enforces one time budget across all the reads or writes of a descriptor opened without blocking:
 * WriteAll, ReadSome and ReadUpTo retry on EINTR and, on EAGAIN, call Deadline::Await, which polls
 * until the descriptor is ready or the end time passes, then throws ETIMEDOUT. Because that end
 * time is fixed when the Deadline is made, every wait draws on the same budget.
 */
#include "core/Deadline.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

#include "core/FailureCode.h"

namespace pelvane {

namespace {

// "2 seconds", "0.25 seconds".
std::string Seconds(std::chrono::milliseconds wait)
{
    char text[32];
    // %g drops trailing zeros: 2000 ms gives "2 seconds", 250 ms "0.25 seconds"; only exactly 1000
    // ms takes the singular.
    std::snprintf(text, sizeof text, "%g second%s", static_cast<double>(wait.count()) / 1000,
                  wait.count() == 1000 ? "" : "s");
    return text;
}

}  // namespace

void Deadline::Await(int fd, short events, const std::string& action, const std::string& path) const
{
    for (;;) {
        // Rounded up so that 0.3 ms left still polls for 1 ms instead of timing out early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - Clock::now()).count();
        if (left <= 0)
            throw FailureCode(ETIMEDOUT, action + " \"" + path
                                             + "\": the other end of the pipe or device took longer than "
                                             + Seconds(wait_) + " for the whole file");
        pollfd watch{fd, events, 0};
        // Capped to INT_MAX because poll takes an int timeout; a poll timeout (0) or EINTR loops
        // back so the time left is measured again.
        const int ready = ::poll(&watch, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready > 0)
            return;
        if (ready < 0 && errno != EINTR)
            throw FailureCode::FromErrno(errno, action, path);
    }
}

void WriteAll(int fd, const Bytes& bytes, const Deadline& deadline, const std::string& action,
              const std::string& path)
{
    const unsigned char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                deadline.Await(fd, POLLOUT, action, path);
                continue;
            }
            throw FailureCode::FromErrno(errno, action, path);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Reads up to `most` bytes; 0 at the end of the file.
std::size_t ReadSome(int fd, unsigned char* into, std::size_t most, const Deadline& deadline,
                     const std::string& path)
{
    for (;;) {
        const ssize_t n = ::read(fd, into, most);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno == EAGAIN)
            deadline.Await(fd, POLLIN, "Cannot read", path);
        else if (errno != EINTR)
            throw FailureCode::FromErrno(errno, "Cannot read", path);
    }
}

// Reads up to `length` bytes from where the descriptor stands: fewer when
// the file ends sooner (it shrank meanwhile).
Bytes ReadUpTo(int fd, std::size_t length, const Deadline& deadline, const std::string& path)
{
    Bytes bytes(length);
    std::size_t got = 0;
    while (got < length) {
        const std::size_t n = ReadSome(fd, bytes.data() + got, length - got, deadline, path);
        if (n == 0)
            break;
        got += n;
    }
    // Shrinks to what was read when the file ended early, so the result never holds unread zero
    // bytes.
    bytes.resize(got);
    return bytes;
}

}  // namespace pelvane

// Reading and writing a descriptor within one deadline for the whole file,
// so that no file operation waits for ever on a pipe or a device.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "core/Bytes.h"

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

// The moment by which a whole pipe or device must have been read or
// written: a trickle of bytes does not put it off.
class Deadline {
public:
    explicit Deadline(std::chrono::milliseconds wait) : wait_(wait), end_(Clock::now() + wait) {}

    // Waits until the descriptor is ready for `events`, at most until the
    // deadline.
    void Await(int fd, short events, const std::string& action, const std::string& path) const;

private:
    using Clock = std::chrono::steady_clock;
    std::chrono::milliseconds wait_;
    Clock::time_point end_;
};

// Writes all the bytes, waiting at a full pipe until the deadline.
void WriteAll(int fd, const Bytes& bytes, const Deadline& deadline, const std::string& action,
              const std::string& path);
// Reads up to `most` bytes; 0 at the end of the file.
std::size_t ReadSome(int fd, unsigned char* into, std::size_t most, const Deadline& deadline,
                     const std::string& path);
// Reads up to `length` bytes from where the descriptor stands: fewer when
// the file ends sooner (it shrank meanwhile).
Bytes ReadUpTo(int fd, std::size_t length, const Deadline& deadline, const std::string& path);

}  // namespace pelvane

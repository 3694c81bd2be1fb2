// An open file descriptor that is closed when it goes out of scope.
#pragma once

#include <string>
#include <sys/types.h>

namespace pelvane {

class FileHandle {
public:
    FileHandle() = default;
    // Opens the path with open(2), creating it with `mode` where the flags
    // say so; throws FailureCode naming `action`.
    FileHandle(const std::string& path, int flags, const std::string& action, mode_t mode = 0666);
    // Takes over a descriptor opened elsewhere.
    FileHandle(int fd, const std::string& path, const std::string& action);
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;

    int Descriptor() const { return fd_; }
    // Closes now and reports a failed close (a delayed write error).
    void Close();

private:
    int fd_ = -1;
    std::string path_;
    std::string action_;
};

// Whether open(2) failed with O_TMPFILE because the file system (or an old
// kernel) cannot make a file without a name, rather than for a reason that
// a named file would meet as well.
bool NoNamelessFiles(int error);

}  // namespace pelvane

// A fresh folder under the system's temporary folder, removed again with
// everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "core/Bytes.h"
#include "core/FailureCode.h"

namespace pelvane::testing {

// Whether these tests, and the program they run, are built with a
// sanitizer: its runtime needs large mappings, and the program runs many
// times slower.
constexpr bool BuiltWithSanitizers()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_MEMORY__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes the file with the standard library alone, so that tests of the
// program's own file operations do not rest on those operations.
void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
bool Exists(const std::string& path);  // also true for a dangling link
// How many names the folder holds (hidden ones too).
std::size_t FilesIn(const std::string& folder);
// Bytes 0, 1, 2, ... of the given length, wrapping at 256.
Bytes Counting(std::size_t length, unsigned char first = 0);
// `first` followed by `second`.
Bytes Joined(Bytes first, const Bytes& second);
// Each byte plus `add`, wrapping at 256: the same length, other bytes.
Bytes Plus(Bytes bytes, int add);
// The inode number of the file at `path` (links followed), 0 when there is
// none: a file replaced has another.
unsigned long long InodeOf(const std::string& path);
// The description of a failed file operation, as the program's failures
// word it: "<action> "<path>": <the system's text for `error`>".
std::string Described(const std::string& action, const std::string& path, int error);
// Runs `operation`, which must fail, and gives what it threw.
template <class F> FailureCode FailureOf(F operation)
{
    try {
        operation();
    } catch (const FailureCode& failure) {
        return failure;
    }
    ADD_FAILURE() << "no failure";
    return FailureCode(0, "");
}

// Runs `operation` with files limited to `bytes`, so that a write past it
// fails part way (EFBIG), as a full disk would, and gives the failure.
template <class F> FailureCode FailureWithFilesLimitedTo(rlim_t bytes, F operation)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const FailureCode failure = FailureOf(operation);
    ::setrlimit(RLIMIT_FSIZE, &old);
    return failure;
}

// The path of `name` in the tests' own folder (tests/ in the checkout), or
// in the copy of it that a test run again as "nobody" reads (below).
std::string TestFile(const std::string& name);

// Permission bits stop root from nothing, so a test of them runs as an
// unprivileged user. Under root this runs the current test again in a
// child process as the user "nobody", records its result and gives true:
// the caller then returns. Otherwise it gives false and the test goes on.
// The checkout may lie in a folder that the user nobody cannot enter (a
// home folder of mode 0700), so the child runs a copy of this program and
// reads a copy of the tests' folder, in a temporary folder that is
// nobody's alone, where it starts; an environment setting that names the
// tests' folder names the copy.
bool RerunUnprivileged();

}  // namespace pelvane::testing

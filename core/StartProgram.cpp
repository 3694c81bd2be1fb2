#include "core/StartProgram.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/FileHandle.h"

namespace pelvane {

bool StartDetached(const std::vector<std::string>& command)
{
    if (command.empty() || command.front().empty())
        return false;
    // Made before the fork: after it, the child may only make calls that
    // are safe in a copy of a program that runs threads.
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The program's exec failure comes back through this pipe; a pipe that
    // closes empty means it started.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    FileHandle reading(ends[0], "pipe", "Cannot start");
    FileHandle writing(ends[1], "pipe", "Cannot start");
    // Two forks, so that the program is nobody's child of ours to wait for.
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::setsid();
        // The program's own process; one that cannot be made is told as a
        // program that cannot be started.
        const pid_t program = ::fork();
        if (program < 0) {
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(ends[1], &error, sizeof error);
            ::_exit(127);
        }
        if (program != 0)
            ::_exit(0);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::execvp(argv[0], argv.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(ends[1], &error, sizeof error);
        ::_exit(127);
    }
    writing.Close();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    while ((n = ::read(reading.Descriptor(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return n == 0;
}

std::string FileArgument(const std::string& path)
{
    return !path.empty() && path.front() == '-' ? "./" + path : path;
}

}  // namespace pelvane

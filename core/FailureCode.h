// A failed file, picture or other run-time operation: a number and a
// description, thrown up to the command that reports it.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace pelvane {

// The number for a file that cannot be decoded as a picture. Every other
// number is the platform's own (errno).
inline constexpr int NotAPicture = 481;

class FailureCode : public std::exception {
public:
    FailureCode(int number, std::string description)
        : Number(number), Description(std::move(description)) {}

    // The failure of a file operation on `path`, from errno value `error`:
    // "<action> "<path>": <strerror text>".
    static FailureCode FromErrno(int error, const std::string& action, const std::string& path);

    const char* what() const noexcept override { return Description.c_str(); }

    int Number;
    std::string Description;
};

// A file refused for a reason that is no system error: `why` is all that
// is shown (the number, EINVAL, never is).
FailureCode Refusal(const std::string& why);

}  // namespace pelvane

// Starting another program, such as the user's paint program, with file
// names passed as the bytes they are, also names that are not UTF-8.
#pragma once

#include <string>
#include <vector>

namespace pelvane {

// Starts `command` (a program, looked for on PATH when its name has no
// slash, and its arguments, each passed byte for byte) on its own: this
// program does not wait for it, and it goes on when this one ends. False
// when it could not be started.
bool StartDetached(const std::vector<std::string>& command);

// An argument that names `path` and that no program takes for an option:
// "-name" becomes "./-name".
std::string FileArgument(const std::string& path);

}  // namespace pelvane

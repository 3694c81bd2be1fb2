// pelvane-header's command line, as a function that tests can call.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace pelvane::tools {

// Runs pelvane-header with `args` (the words after the program's name).
// Gives the exit status: 0 done, 1 failed, 2 a usage error.
int RunHeaderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace pelvane::tools

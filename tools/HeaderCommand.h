// pelvane-header's command line, as a function that tests can call.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "core/DataFolders.h"

namespace pelvane::tools {

// Runs pelvane-header with `args` (the words after the program's name);
// --install writes to the user's data folder in `folders`. Gives the exit
// status: 0 done, 1 failed, 2 a usage error.
int RunHeaderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const DataFolders& folders = {});

}  // namespace pelvane::tools

// The user's and the system's data folders, where the header template is
// looked for and installed.
#pragma once

#include <string>
#include <vector>

namespace pelvane {

// The data folders as freedesktop.org's XDG base directory rules name them.
struct DataFolders {
    std::string dataHome;               // $XDG_DATA_HOME, or ~/.local/share
    std::vector<std::string> dataDirs;  // $XDG_DATA_DIRS, or /usr/local/share and /usr/share
};

// The data folders from the values of XDG_DATA_HOME, XDG_DATA_DIRS and HOME
// (nullptr where unset). Relative folders are ignored, as those rules say.
DataFolders DataFoldersFrom(const char* dataHome, const char* dataDirs, const char* home);

}  // namespace pelvane

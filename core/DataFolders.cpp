/*
 * Turns raw XDG environment values into data folders: dataHome, else home plus /.local/share, and
 * each absolute entry of the colon-separated dirs list.
 */
#include "core/DataFolders.h"

#include <algorithm>

#include "core/Names.h"

namespace pelvane {

DataFolders DataFoldersFrom(const char* dataHome, const char* dataDirs, const char* home)
{
    DataFolders folders;
    if (IsAbsoluteFolder(dataHome))
        folders.dataHome = dataHome;
    else if (IsAbsoluteFolder(home))
        folders.dataHome = std::string(home) + "/.local/share";

    const std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    // The <= lets the text after the last colon be read: "/a:/b" gives "/a", then "/b" from start
    // 3, then start 6 ends the loop.
    while (start <= dirs.size()) {
        const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
        const std::string folder = dirs.substr(start, colon - start);
        if (IsAbsoluteFolder(folder.c_str()))
            folders.dataDirs.push_back(folder);
        start = colon + 1;
    }
    return folders;
}

}  // namespace pelvane

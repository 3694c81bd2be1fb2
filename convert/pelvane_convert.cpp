// pelvane-convert: turns textures into bitmaps and bitmaps into textures,
// from a shell. Needs no display, nor any Qt application object: the
// picture layer's image code and settings file work without one.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <malloc.h>
#include <sys/resource.h>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/FailureCode.h"
#include "core/History.h"
#include "convert/ConvertCommand.h"
#include "picture/Settings.h"

int main(int argc, char** argv)
{
    // Each file takes buffers of a picture's size and frees them again: keep
    // freed memory for the next file rather than fault it in anew each time.
    constexpr int KeepFreed = 64 << 20;  // far above any picture's buffers
    ::mallopt(M_TRIM_THRESHOLD, KeepFreed);
    ::mallopt(M_MMAP_THRESHOLD, KeepFreed);
    // A batch keeps its new files open until it flushes them all at once,
    // and flushes early only past a quarter of the descriptors it may have
    // open: as many as the system allows this process (a shell's default
    // of 1024 would flush a batch of 1000 bitmaps four times over).
    rlimit files{};
    constexpr rlim_t Enough = 4096;  // a quarter of it is the most a batch keeps waiting
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < std::min(files.rlim_max, Enough)) {
        files.rlim_cur = std::min(files.rlim_max, Enough);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    std::string startFolder = ".";
    try {
        startFolder = pelvane::CurrentFolder();
    } catch (const pelvane::FailureCode&) {
        // A folder removed under us: the template is looked for as "./header2".
    }
    return pelvane::convert::RunConvertCommand(
        std::vector<std::string>(argv + 1, argv + argc), startFolder,
        pelvane::DataFoldersFrom(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"), std::getenv("HOME")),
        pelvane::HistoryFolderFrom(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")), std::cout, std::cerr,
        pelvane::SettingsFile(pelvane::PreferencesFile()));
}

// pelvane-convert: turns textures into bitmaps and bitmaps into textures,
// from a shell. Needs no display.
#include <cstdlib>
#include <malloc.h>
#include <iostream>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/FailureCode.h"
#include "tools/ConvertCommand.h"

int main(int argc, char** argv)
{
    // Each file's buffers are freed before the next file's are taken: keep
    // that memory for them rather than give it back after every file.
    ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
    std::string startFolder = ".";
    try {
        startFolder = pelvane::CurrentFolder();
    } catch (const pelvane::FailureCode&) {
        // A folder removed under us: the template is looked for as "./header2".
    }
    return pelvane::tools::RunConvertCommand(
        std::vector<std::string>(argv + 1, argv + argc), startFolder,
        pelvane::DataFoldersFrom(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"), std::getenv("HOME")),
        std::cout, std::cerr);
}

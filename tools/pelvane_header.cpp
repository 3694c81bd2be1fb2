// pelvane-header: writes a header template ("header2") for 8-bit textures.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tools/HeaderCommand.h"

int main(int argc, char** argv)
{
    return pelvane::tools::RunHeaderCommand(
        std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
        pelvane::DataFoldersFrom(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_DATA_DIRS"), std::getenv("HOME")));
}

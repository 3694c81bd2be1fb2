// pelvane-samples: writes the demo aircraft demo.0af to demo.9af and the
// ground texture demo.r8, drawn for 256 x 256 textures.
#include <cstdio>
#include <string>

#include "core/ReplaceFile.h"
#include "core/FailureCode.h"
#include "tools/SampleTextures.h"

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fputs("usage: pelvane-samples [FOLDER]\n"
                   "Writes demo.0af to demo.9af and demo.r8 into FOLDER (default: here).\n",
                   argc == 2 && std::string(argv[1]) == "--help" ? stdout : stderr);
        return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
    }
    const std::string folder = argc == 2 ? std::string(argv[1]) + "/" : std::string();
    try {
        for (int slot = 0; slot < 10; ++slot)
            pelvane::ReplaceFile(folder + "demo." + std::to_string(slot) + "af",
                                 pelvane::tools::AircraftTexture(slot));
        pelvane::ReplaceFile(folder + "demo.r8", pelvane::tools::GroundTexture());
    } catch (const pelvane::FailureCode& e) {
        std::fprintf(stderr, "pelvane-samples: %s\n", e.Description.c_str());
        return 1;
    }
    return 0;
}

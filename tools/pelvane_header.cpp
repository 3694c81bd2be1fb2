// pelvane-header: writes a header template ("header2") for 8-bit textures.
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "BitmapHeader.h"
#include "Conversions.h"
#include "FailureCode.h"

namespace {

constexpr const char* Usage =
    "usage: pelvane-header [--size WIDTHxHEIGHT] [--palette-from FILE.bmp] [OUTPUT]\n"
    "Writes the 1078-byte header template that turns a texture into an 8-bit\n"
    "Windows bitmap. OUTPUT defaults to header2 in the current folder; the\n"
    "size defaults to 256x256; the palette is our own unless --palette-from\n"
    "names an 8-bit palette BMP (one exported from the simulator, say).\n";

int Fail(const std::string& message)
{
    std::fprintf(stderr, "pelvane-header: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    int width = 256, height = 256;
    std::string paletteFile, output = "header2";
    bool outputGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if ((arg == "--size" || arg == "--palette-from") && i + 1 >= argc)
            return Fail(arg + " needs a value\n" + Usage);
        if (arg == "--size") {
            char x = 0, rest = 0;
            if (std::sscanf(argv[++i], "%d%c%d%c", &width, &x, &height, &rest) != 3 || (x != 'x' && x != 'X'))
                return Fail("--size takes WIDTHxHEIGHT, such as 512x512");
        } else if (arg == "--palette-from") {
            paletteFile = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return Fail("unknown option " + arg + "\n" + Usage);
        } else if (outputGiven) {
            return Fail(std::string("one output file only\n") + Usage);
        } else {
            output = arg;
            outputGiven = true;
        }
    }

    try {
        pelvane::tools::Palette palette = pelvane::tools::RampPalette();
        if (!paletteFile.empty()) {
            try {
                palette = pelvane::tools::PaletteFromBitmap(pelvane::ReadWholeFile(paletteFile));
            } catch (const std::invalid_argument& e) {
                return Fail(paletteFile + " is not an 8-bit palette BMP: " + e.what());
            }
        }
        const auto header = pelvane::tools::MakeHeader(width, height, palette);
        pelvane::ReplaceFile(output, header);
    } catch (const pelvane::FailureCode& e) {
        return Fail(e.Description);
    } catch (const std::invalid_argument& e) {
        return Fail(e.what());
    }
    return 0;
}

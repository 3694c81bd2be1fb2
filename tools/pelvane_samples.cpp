// pelvane-samples: writes the demo aircraft demo.0af to demo.9af and the
// ground texture demo.r8, drawn for 256 x 256 textures.
#include <cstdio>
#include <getopt.h>
#include <string>

#include "core/FailureCode.h"
#include "core/ReplaceFile.h"
#include "core/Text.h"
#include "core/Version.h"
#include "tools/SampleTextures.h"

namespace {

// Printed on stdout for -h or --help, and the program then exits with 0.
constexpr const char* Usage =
    "usage: pelvane-samples [FOLDER]\n"
    "       pelvane-samples --help | --version\n"
    "Writes demo.0af to demo.9af and demo.r8 into FOLDER (default: here).\n";

// Writes the message to stderr with its control characters escaped, followed by a pointer to
// --help, and returns 2. A bad command line exits with 2, while a failed write exits with 1.
int UsageError(const std::string& message)
{
    std::fprintf(stderr, "pelvane-samples: %s\nTry 'pelvane-samples --help' for more information.\n",
                 pelvane::EscapeControls(message).c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // The long options' values start at 256, so getopt_long can never return them for a short
    // option, whose letter fits in a char.
    enum Option { HelpOption = 256, VersionOption };
    static const option Long[] = {
        {"help", no_argument, nullptr, HelpOption},
        {"version", no_argument, nullptr, VersionOption},
        {nullptr, 0, nullptr, 0},
    };
    ::opterr = 0;  // its messages are ours
    for (;;) {
        const int option = ::getopt_long(argc, argv, "h", Long, nullptr);
        if (option == -1)
            break;
        switch (option) {
        case 'h':
        case HelpOption:
            std::fputs(Usage, stdout);
            return 0;
        case VersionOption:
            std::printf("pelvane-samples %s\n", pelvane::Version.data());
            return 0;
        default: {
            // A short option by its letter, a long one as it was given.
            const std::string word = argv[optind - 1];
            // For example, "-x" sets optopt to 'x', which gives "unknown option -x". An unknown
            // long option such as "--colour=red" leaves optopt at 0, so the word as given is
            // shown, cut at '=': "unknown option --colour".
            return UsageError("unknown option "
                              + (::optopt > 0 && ::optopt < HelpOption ? std::string("-") + static_cast<char>(::optopt)
                                                                 : word.substr(0, word.find('='))));
        }
        }
    }
    if (argc - optind > 1)
        return UsageError("one folder only");
    // With no folder, the names stay relative to the current folder. A given folder gets a "/", so
    // "out" yields "out/demo.3af".
    const std::string folder = optind < argc ? std::string(argv[optind]) + "/" : std::string();
    try {
        // The slot's digit goes between "demo." and "af", giving demo.0af to demo.9af. The first
        // FailureCode stops the loop, so later files are not written, but earlier ones are not
        // taken back.
        for (int slot = 0; slot < 10; ++slot)
            pelvane::ReplaceFile(folder + "demo." + std::to_string(slot) + "af",
                                 pelvane::tools::AircraftTexture(slot));
        pelvane::ReplaceFile(folder + "demo.r8", pelvane::tools::GroundTexture());
    } catch (const pelvane::FailureCode& e) {
        // The failure's description is escaped like the usage errors, and the exit status is 1.
        std::fprintf(stderr, "pelvane-samples: %s\n", pelvane::EscapeControls(e.Description).c_str());
        return 1;
    }
    return 0;
}

/*
 * Runs the pelvane-header command. getopt_long reads the options into Options and two flags, and
 * the leftover words give OUTPUT. With --export-palette, the operand, if any, names the template
 * whose palette is written. Otherwise a palette is built or read from a BMP, MakeHeader makes the
 * header, and it goes to OUTPUT or to the installed place. Usage errors return 2 before any file
 * is read or written, and failures while reading or writing return 1.
 */
#include "tools/HeaderCommand.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string_view>
#include <getopt.h>
#include <ostream>
#include <stdexcept>

#include "core/AppState.h"
#include "core/FailureCode.h"
#include "core/ReplaceFile.h"
#include "core/Text.h"
#include "core/Palette.h"
#include "core/TemplateFiles.h"
#include "core/Version.h"
#include "tools/BitmapHeader.h"

namespace pelvane::tools {

namespace {

constexpr const char* Usage =
    "usage: pelvane-header [--size WIDTHxHEIGHT] [--palette-from FILE.bmp] [--overwrite] [--install | OUTPUT]\n"
    "       pelvane-header --export-palette FILE [TEMPLATE]\n"
    "       pelvane-header --help | --version\n"
    "Writes the 1078-byte header template that turns a texture into an 8-bit\n"
    "Windows bitmap. OUTPUT defaults to header2 in the current folder; the\n"
    "size defaults to 256x256; the palette is our own unless --palette-from\n"
    "names an 8-bit palette BMP (one exported from the simulator, say).\n"
    "--install writes it to $XDG_DATA_HOME/pelvane/header2 (by default\n"
    "~/.local/share/pelvane/header2), where pelvane finds it from any folder.\n"
    "A file there that holds other bytes is left as it is unless --overwrite\n"
    "is given.\n"
    "--export-palette writes the palette of TEMPLATE, or of the template that\n"
    "pelvane finds, for paint programs: FILE ending in .gpl for GIMP, .pal for\n"
    "Paint Shop Pro (JASC), .act for Adobe's colour table.\n";
constexpr const char* TryHelp = "Try 'pelvane-header --help' for more information.\n";

// These defaults stand when an option is absent; width and height are checked only later, by
// MakeHeader.
struct Options {
    int width = 256, height = 256;
    std::string paletteFile;
    std::string output = "header2";
    std::string paletteExport;  // --export-palette's file
};

// A whole number; one beyond int's range comes back as the nearest int, so
// that the size check refuses it rather than take what is left after
// wrapping (4294967552 is not 256).
bool ParseNumber(std::string_view text, int& number)
{
    long long value = 0;
    // from_chars takes no leading '+' or spaces, and the whole text must be used, so "12px" and
    // "+12" are refused; on an empty text end equals the start, which is why emptiness is checked
    // as well.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size() || text.empty())
        return false;
    // An out-of-range parse still runs to the end of its digits, so the end check passes; twenty
    // nines with a leading '-' become LLONG_MIN and then INT_MIN.
    if (error == std::errc::result_out_of_range)
        value = text.front() == '-' ? LLONG_MIN : LLONG_MAX;
    else if (error != std::errc())
        return false;
    number = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    return true;
}

// "WIDTHxHEIGHT", both whole numbers.
bool ParseSize(const std::string& text, int& width, int& height)
{
    // The first x or X splits the text: "512x512" gives 512 and 512, "512" and "x512" fail, and
    // "5x5x5" fails because "5x5" is not a number.
    const auto x = text.find_first_of("xX");
    return x != std::string::npos && ParseNumber(std::string_view(text).substr(0, x), width)
           && ParseNumber(std::string_view(text).substr(x + 1), height);
}

// Writes the palette of `templatePath`, taken as every template the user
// names is, or of the template pelvane finds from the current folder when
// it is empty, which the window's Export Palette writes as well.
int ExportTemplatePalette(const std::string& paletteFile, const std::string& templatePath, const DataFolders& folders,
                          std::ostream& err)
{
    try {
        ExportPalette(paletteFile, templatePath.empty() ? FindHeaderTemplate(TemplatePlaces(CurrentFolder(), folders))
                                                        : UsableTemplateAt(templatePath));
    } catch (const FailureCode& e) {
        err << "pelvane-header: " << EscapeControls(e.Description) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int RunHeaderCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const DataFolders& folders)
{
    const auto usageError = [&err](const std::string& message) {
        err << "pelvane-header: " << EscapeControls(message) << "\n" << TryHelp;
        return 2;
    };
    // Long options' values start at 256, above any character, so none can be mistaken for 'h' or
    // for the ':' and '?' that getopt_long returns on errors.
    enum Option {
        HelpOption = 256,
        VersionOption,
        SizeOption,
        PaletteFromOption,
        ExportPaletteOption,
        InstallOption,
        OverwriteOption
    };
    static const option Long[] = {
        {"help", no_argument, nullptr, HelpOption},
        {"version", no_argument, nullptr, VersionOption},
        {"size", required_argument, nullptr, SizeOption},
        {"palette-from", required_argument, nullptr, PaletteFromOption},
        {"export-palette", required_argument, nullptr, ExportPaletteOption},
        {"install", no_argument, nullptr, InstallOption},
        {"overwrite", no_argument, nullptr, OverwriteOption},
        {nullptr, 0, nullptr, 0},
    };
    // getopt_long takes the program's name first and may reorder the words,
    // so it reads a copy of them.
    std::vector<std::string> words = {"pelvane-header"};
    words.insert(words.end(), args.begin(), args.end());
    // The pointers point into `words`, which is not changed afterwards, so they stay valid; the
    // closing null is left out of argc, as with main's argv.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    Options options;
    bool install = false, overwrite = false;
    ::opterr = 0;  // its messages are ours
    ::optind = 0;  // from the start, whatever an earlier call read
    for (;;) {
        // The leading ':' in ":h" makes a missing value come back as ':' rather than '?', so the
        // two errors get different messages.
        const int option = ::getopt_long(argc, argv.data(), ":h", Long, nullptr);
        if (option == -1)
            break;
        // The option as it was given, less any "=VALUE": getopt_long names a
        // short one by its letter, and a long one by its own value or 0.
        const auto given = [&argv] {
            // For a long option that lacks its value, optopt holds that option's value, 256 or
            // above, and for an unknown long one it is 0, so both fall through to the word:
            // "--size" alone gives "--size needs a value", and "--colour=red" gives "unknown
            // option --colour".
            if (::optopt > 0 && ::optopt < HelpOption)
                return std::string("-") + static_cast<char>(::optopt);
            const std::string word = argv[static_cast<std::size_t>(::optind) - 1];
            return word.substr(0, word.find('='));
        };
        switch (option) {
        case 'h':
        case HelpOption:
            out << Usage;
            return 0;
        case VersionOption:
            out << "pelvane-header " << pelvane::Version << "\n";
            return 0;
        case SizeOption:
            // A malformed size stops here; a well-formed but unusable one such as 0x5 passes and
            // is refused by MakeHeader later.
            if (!ParseSize(::optarg, options.width, options.height))
                return usageError("--size takes WIDTHxHEIGHT, such as 512x512");
            break;
        case PaletteFromOption:
            options.paletteFile = ::optarg;
            break;
        case ExportPaletteOption:
            options.paletteExport = ::optarg;
            break;
        case InstallOption:
            install = true;
            break;
        case OverwriteOption:
            overwrite = true;
            break;
        case ':':
            return usageError(given() + " needs a value");
        default:
            return usageError("unknown option " + given());
        }
    }
    // getopt_long has moved the words that are not options behind optind, so the operands are
    // whatever lies between it and the closing null.
    const std::vector<std::string> operands(argv.begin() + ::optind, argv.end() - 1);
    for (const std::string& operand : operands)
        if (operand == "-")
            return usageError("unknown option -");
    if (operands.size() > 1)
        return usageError("one output file only");
    const bool outputGiven = !operands.empty();
    if (outputGiven)
        options.output = operands.front();

    // This is checked before --install and OUTPUT, because here the operand names a template to
    // read. The size is judged by its value, so --size 256x256 reads as no --size.
    if (!options.paletteExport.empty()) {
        if (install || !options.paletteFile.empty() || options.width != 256 || options.height != 256)
            return usageError("--export-palette reads a template; --size, --palette-from and --install make one");
        if (overwrite)
            return usageError("--overwrite is for writing a template, not --export-palette");
        return ExportTemplatePalette(options.paletteExport, outputGiven ? options.output : std::string(), folders, err);
    }
    if (install && outputGiven)
        return usageError("--install and OUTPUT name two places; give one");
    if (install && folders.dataHome.empty()) {
        err << "pelvane-header: cannot --install: neither XDG_DATA_HOME nor HOME names a folder\n";
        return 1;
    }
    try {
        const Palette palette =
            options.paletteFile.empty() ? RampPalette() : PaletteFromBitmapFile(options.paletteFile);
        // MakeHeader throws std::invalid_argument for a side outside 1 to 65536 or pixels too many
        // for a 32-bit file size; that and FailureCode both end in status 1.
        const Bytes header = MakeHeader(options.width, options.height, palette);
        // A file that holds other bytes stays as it is unless --overwrite.
        if (install) {
            const std::string place = InstalledTemplatePlace(folders);
            if (ShouldWrite(place, header, overwrite))
                InstallTemplate(folders, header);
            out << "pelvane-header: wrote " << EscapeControls(place) << "\n";
        } else if (ShouldWrite(options.output, header, overwrite)) {
            ReplaceFile(options.output, header);
        }
    } catch (const FailureCode& e) {
        err << "pelvane-header: " << EscapeControls(e.Description) << "\n";
        return 1;
    } catch (const std::invalid_argument& e) {
        err << "pelvane-header: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace pelvane::tools

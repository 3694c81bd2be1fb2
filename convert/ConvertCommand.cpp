#include "convert/ConvertCommand.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <ostream>
#include <set>
#include <sys/stat.h>

#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "core/Files.h"
#include "core/Version.h"
#include "picture/TextureFromImage.h"

namespace pelvane::tools {

namespace {

constexpr const char* Usage =
    "usage: pelvane-convert to-bmp     [--template FILE] [-o OUT] TEXTURE...\n"
    "       pelvane-convert to-texture [--template FILE] [--match-colours | --dither | --keep-numbers] [-o OUT]\n"
    "                                  BITMAP...\n"
    "       pelvane-convert --help | --version\n"
    "to-bmp puts the header template in front of each texture and writes the\n"
    "bitmap NAME.bmp beside it. to-texture turns each bitmap back into a\n"
    "texture named as the bitmap without its .bmp (demo.0af.bmp gives demo.0af).\n"
    "With one input, -o names the output file (or a folder to write it into);\n"
    "with several, an existing folder. The header template is header2 in the\n"
    "current folder, else pelvane/header2 in the user's or the system's data\n"
    "folders, unless --template names one. A picture whose every colour is in\n"
    "the template's palette becomes a texture by colour. Where some colours are\n"
    "missing, --match-colours gives those pixels the nearest colour the palette\n"
    "has; --dither matches them too, and spreads the difference over\n"
    "neighbouring pixels where that keeps a gradient from banding (flat paint\n"
    "stays flat); --keep-numbers keeps each pixel's palette number (8-bit\n"
    "bitmaps only). With none of these, such a file is not converted.\n";

enum class Direction { ToBitmap, ToTexture };

struct Options {
    Direction direction = Direction::ToBitmap;
    std::string templatePath;  // empty: looked for
    TextureAnswer missingColours = TextureAnswer::Cancel;  // the answer when colours are missing
    std::string output;        // empty: beside each input
    bool outputIsFolder = false;
    std::vector<std::string> inputs;
};

// A file that is refused, saying why; the number is never shown.
FailureCode Refusal(const std::string& why)
{
    return FailureCode(EINVAL, why);
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string BaseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `name` inside `folder`, with one slash between.
std::string InFolder(std::string folder, const std::string& name)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return (folder == "/" ? folder : folder + "/") + name;
}

// The name ends in ".bmp" (in any case) after something.
bool EndsInBmp(const std::string& path)
{
    const std::string base = BaseName(path);
    if (base.size() <= 4)
        return false;
    std::string ending = base.substr(base.size() - 4);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending == ".bmp";
}

// Where the input's output goes.
std::string OutputPath(const std::string& input, const Options& options)
{
    if (!options.output.empty() && !options.outputIsFolder)
        return options.output;
    std::string name;
    if (options.direction == Direction::ToBitmap) {
        name = input + ".bmp";
    } else {
        if (!EndsInBmp(input))
            throw Refusal("does not end in .bmp; name its texture with -o");
        name = input.substr(0, input.size() - 4);
    }
    return options.output.empty() ? name : InFolder(options.output, BaseName(name));
}

// The header template named, read as the one looked for is read.
Bytes ReadTemplate(const std::string& path)
{
    try {
        return FindHeaderTemplate({path});
    } catch (const FailureCode& failure) {
        // Not "no template found": this one file was asked for.
        if (failure.Number == ENOENT || failure.Number == ENOTDIR)
            throw FailureCode::FromErrno(failure.Number, "Cannot read", path);
        throw;
    }
}

Bytes ToBitmap(const std::string& input, const Bytes& headerTemplate)
{
    TextureFile file = ReadTextureFile(input, headerTemplate);
    if (file.isBitmap)
        throw Refusal("is a bitmap already; use to-texture");
    return std::move(file.image);
}

// Save as Texture's bytes for the image; the question it would ask is
// answered by the option given, and without one the file is refused.
Bytes ToTexture(const std::string& input, const Bytes& headerTemplate, TextureAnswer missingColours,
                std::ostream& err)
{
    using Kind = TextureAssessment::Kind;
    const Bytes image = ReadWholeFile(input);
    const TextureAssessment assessment = AssessForTexture(image, headerTemplate);
    TextureAnswer answer = TextureAnswer::MatchColours;
    switch (assessment.kind) {
    case Kind::AfterHeader:
        // The window would keep the bytes after the first 1078 of anything;
        // a script is better told.
        if (!assessment.isPicture)
            throw Refusal("is not a picture");
        break;
    case Kind::ByColour:
        break;
    case Kind::WrongSize:
        throw Refusal(WrongSizeText(assessment) + " Make a template of its size with pelvane-header --size "
                      + std::to_string(assessment.width) + "x" + std::to_string(assessment.height)
                      + " and pass it with --template.");
    case Kind::ColoursMissing:
        if (missingColours == TextureAnswer::Cancel)
            throw Refusal(MissingColoursText(assessment)
                          + " Nothing was written; use --match-colours to give them the nearest colour the palette "
                            "has, --dither to dither them from its colours"
                          + (assessment.hasNumbers ? ", or --keep-numbers to keep each pixel's palette number."
                                                   : " (--keep-numbers is for 8-bit bitmaps only)."));
        if (missingColours == TextureAnswer::KeepNumbers && !assessment.hasNumbers)
            throw Refusal("is not an 8-bit bitmap and has no palette numbers to keep; "
                          "--match-colours gives its pixels the nearest colour the palette has");
        answer = missingColours;
        break;
    }
    MadeTexture made = MakeTexture(image, assessment, answer);
    for (const std::string& note : TextureNotes(assessment, made))
        err << "pelvane-convert: " << input << ": note: " << note << "\n";
    return std::move(made.texture);
}

}  // namespace

int RunConvertCommand(const std::vector<std::string>& args, const std::string& startFolder,
                      const DataFolders& folders, std::ostream& out, std::ostream& err)
{
    const auto usageError = [&err](const std::string& message) {
        err << "pelvane-convert: " << message << "\n" << Usage;
        return 2;
    };
    Options options;
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool option = !optionsEnd && arg.size() > 1 && arg[0] == '-';
        if (option && (arg == "--help" || arg == "-h")) {
            out << Usage;
            return 0;
        }
        if (option && arg == "--version") {
            out << "pelvane-convert " << Version << "\n";
            return 0;
        }
        if (i == 0) {
            if (arg == "to-bmp")
                options.direction = Direction::ToBitmap;
            else if (arg == "to-texture")
                options.direction = Direction::ToTexture;
            else
                return usageError(option ? "the command comes first: to-bmp or to-texture"
                                         : "unknown command " + arg + "; say to-bmp or to-texture");
            continue;
        }
        if (!option) {
            options.inputs.push_back(arg);
        } else if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "--match-colours" || arg == "--dither" || arg == "--keep-numbers") {
            if (options.direction != Direction::ToTexture)
                return usageError(arg + " is for to-texture only");
            const TextureAnswer answer = arg == "--keep-numbers" ? TextureAnswer::KeepNumbers
                                         : arg == "--dither"     ? TextureAnswer::MatchAndDither
                                                                 : TextureAnswer::MatchColours;
            if (options.missingColours != TextureAnswer::Cancel && options.missingColours != answer)
                return usageError("--match-colours, --dither and --keep-numbers exclude each other");
            options.missingColours = answer;
        } else if (arg == "--template" || arg == "-o") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return usageError(arg + " needs a value");
            std::string& value = arg == "-o" ? options.output : options.templatePath;
            if (!value.empty())
                return usageError(arg + " is given twice");
            value = args[++i];
        } else {
            return usageError("unknown option " + arg);
        }
    }
    if (args.empty())
        return usageError("say to-bmp or to-texture");
    if (options.inputs.empty())
        return usageError("no input files");
    if (!options.output.empty()) {
        options.outputIsFolder = IsFolder(options.output);
        if (options.inputs.size() > 1 && !options.outputIsFolder)
            return usageError("with several inputs -o names an existing folder, and \"" + options.output
                              + "\" is none");
    }

    Bytes headerTemplate;
    try {
        headerTemplate = options.templatePath.empty() ? FindHeaderTemplate(TemplatePlaces(startFolder, folders))
                                                      : ReadTemplate(options.templatePath);
    } catch (const FailureCode& failure) {
        err << "pelvane-convert: " << failure.Description << "\n";
        return 1;
    }

    bool allDone = true;
    const auto report = [&](const std::string& input, const std::string& description) {
        err << "pelvane-convert: " << input << ": " << description << "\n";
        allDone = false;
    };
    ReplaceBatch batch;
    std::vector<const std::string*> inputOfEntry;
    std::set<std::string> outputs;
    for (const std::string& input : options.inputs) {
        try {
            const std::string output = OutputPath(input, options);
            if (outputs.count(output) != 0)
                throw Refusal("its output \"" + output + "\" is an earlier input's output too");
            batch.Add(output, options.direction == Direction::ToBitmap
                                  ? ToBitmap(input, headerTemplate)
                                  : ToTexture(input, headerTemplate, options.missingColours, err));
            outputs.insert(output);
            inputOfEntry.push_back(&input);
        } catch (const FailureCode& failure) {
            report(input, failure.Description);
        } catch (const std::bad_alloc&) {
            report(input, "not enough memory for the whole file");
        }
    }
    for (const ReplaceBatch::Failure& failure : batch.Commit())
        report(*inputOfEntry[failure.entry], failure.failure.Description);
    return allDone ? 0 : 1;
}

}  // namespace pelvane::tools

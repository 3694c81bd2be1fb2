#include "convert/ConvertCommand.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <ostream>
#include <set>
#include <sys/stat.h>

#include <QImage>

#include "core/Bitmap.h"
#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "core/Files.h"
#include "core/Version.h"
#include "picture/TextureFromImage.h"

namespace pelvane::tools {

namespace {

constexpr const char* Usage =
    "usage: pelvane-convert to-bmp     [--template FILE] [-o OUT] TEXTURE...\n"
    "       pelvane-convert to-texture [--template FILE] [--match-colours | --dither] [-o OUT] BITMAP...\n"
    "       pelvane-convert --help | --version\n"
    "to-bmp puts the header template in front of each texture and writes the\n"
    "bitmap NAME.bmp beside it. to-texture turns each bitmap back into a\n"
    "texture named as the bitmap without its .bmp (demo.0af.bmp gives demo.0af).\n"
    "With one input, -o names the output file (or a folder to write it into);\n"
    "with several, an existing folder. The header template is header2 in the\n"
    "current folder, else pelvane/header2 in the user's or the system's data\n"
    "folders, unless --template names one. A bitmap whose palette is not the\n"
    "template's keeps its colour numbers; --match-colours gives each pixel the\n"
    "number of the nearest colour of the template's palette instead, and is\n"
    "needed for any picture that is not an 8-bit bitmap. --dither matches\n"
    "colours too, and spreads the difference over neighbouring pixels where\n"
    "that keeps a gradient from banding; flat paint stays flat.\n";

enum class Direction { ToBitmap, ToTexture };

struct Options {
    Direction direction = Direction::ToBitmap;
    std::string templatePath;  // empty: looked for
    bool matchColours = false;
    Dithering dithering = Dithering::None;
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

bool BeginsWith(const Bytes& image, const Bytes& start)
{
    return image.size() >= start.size() && std::equal(start.begin(), start.end(), image.begin());
}

// The image is some picture: one of ours (made with this template), a
// bitmap, or any other picture that Qt decodes.
bool IsPicture(const Bytes& image, const Bytes& headerTemplate)
{
    if (BeginsWith(image, headerTemplate) || IsWellFormedBitmap(image))
        return true;
    return !QImage::fromData(image.data(), static_cast<int>(std::min<std::size_t>(image.size(), INT32_MAX))).isNull();
}

Bytes ToBitmap(const std::string& input, const Bytes& headerTemplate)
{
    TextureFile file = ReadTextureFile(input, headerTemplate);
    if (file.isBitmap)
        throw Refusal("is a bitmap already; use to-texture");
    return std::move(file.image);
}

// Save as Texture's bytes for the image, without its questions: a bitmap
// whose palette differs keeps its numbers (the window's first answer)
// unless colours are to be matched; any other picture needs matching.
Bytes ToTexture(const std::string& input, const Bytes& headerTemplate, bool matchColours, Dithering dithering,
                std::ostream& err)
{
    using Kind = TextureAssessment::Kind;
    const Bytes image = ReadWholeFile(input);
    const TextureAssessment assessment = AssessForTexture(image, headerTemplate);
    const std::string note = "pelvane-convert: " + input + ": note: ";
    switch (assessment.kind) {
    case Kind::AfterHeader:
        // The window would keep the bytes after the first 1078 of anything;
        // a script is better told.
        if (!IsPicture(image, headerTemplate))
            throw Refusal("is not a picture");
        return TextureKeepingNumbers(image, assessment);
    case Kind::SamePalette:
        return TextureKeepingNumbers(image, assessment);
    case Kind::WrongSize:
        throw Refusal(WrongSizeText(assessment) + " Make a template of its size with pelvane-header --size "
                      + std::to_string(assessment.width) + "x" + std::to_string(assessment.height)
                      + " and pass it with --template.");
    case Kind::OtherPalette:
        if (!matchColours) {
            err << note
                << "its palette differs from the header template's; its colour numbers were kept "
                   "(--match-colours matches its colours instead)\n";
            return TextureKeepingNumbers(image, assessment);
        }
        break;
    case Kind::OtherPicture:
        if (!matchColours)
            throw Refusal("is not an 8-bit bitmap; use --match-colours to give each pixel the nearest colour of "
                          "the header template's palette");
        break;
    }
    MatchedTexture matched = TextureMatchingColours(image, headerTemplate, dithering);
    if (matched.changedPixels > 0)
        err << note << matched.changedPixels << " of its "
            << static_cast<long long>(assessment.width) * assessment.height
            << " pixels had colours that the header template's palette lacks; "
            << (dithering == Dithering::None ? "each took the nearest colour the palette has\n"
                                             : "they were dithered from the colours the palette has\n");
    return std::move(matched.texture);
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
        } else if (arg == "--match-colours") {
            if (options.direction != Direction::ToTexture)
                return usageError("--match-colours is for to-texture only");
            options.matchColours = true;
        } else if (arg == "--dither") {
            if (options.direction != Direction::ToTexture)
                return usageError("--dither is for to-texture only");
            options.matchColours = true;
            options.dithering = Dithering::WhereItHelps;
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
                                  : ToTexture(input, headerTemplate, options.matchColours, options.dithering, err));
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

#include "convert/ConvertCommand.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <ostream>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <utility>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include "core/Bitmap.h"
#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "core/FileReading.h"
#include "core/Names.h"
#include "core/ReplaceFile.h"
#include "core/Text.h"
#include "core/Version.h"
#include "convert/HistoryCommand.h"
#include "picture/TextureFromImage.h"

namespace pelvane::convert {

namespace {

constexpr const char* Usage =
    "usage: pelvane-convert to-bmp     [--template FILE] [-o OUT] TEXTURE...\n"
    "       pelvane-convert to-texture [--template FILE] [--match-colours | --dither | --keep-numbers]\n"
    "                                  [--own-size] [--accept-damaged] [--no-history] [-o OUT] BITMAP...\n"
    "       pelvane-convert history TEXTURE\n"
    "       pelvane-convert restore [--version N] [--no-history] TEXTURE\n"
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
    "bitmaps only). With none of these, such a file is not converted.\n"
    "A texture that is square, 16 to 2048 pixels a side, and not the template's\n"
    "size becomes a bitmap of its own size with the template's palette; a square\n"
    "picture of such a size becomes a texture of its size when the texture it\n"
    "replaces has that size already, or with --own-size.\n"
    "A bitmap whose pixels are not all in its file (cut short, perhaps still\n"
    "being saved) is not converted unless --accept-damaged is given; the\n"
    "missing pixels are then colour 0.\n"
    "Before a texture is replaced, its old bytes are kept in the history\n"
    "($XDG_STATE_HOME/pelvane/history, by default ~/.local/state/pelvane/history);\n"
    "where no copy can be kept the texture is not replaced, unless --no-history\n"
    "is given. history lists the versions kept of a texture, newest first;\n"
    "restore puts version N (1, the newest, unless --version says) back,\n"
    "keeping the bytes it replaces in turn.\n";

enum class Direction { ToBitmap, ToTexture };

struct Options {
    Direction direction = Direction::ToBitmap;
    std::string templatePath;  // empty: looked for
    TextureAnswer missingColours = TextureAnswer::Cancel;  // the answer when colours are missing
    bool acceptDamaged = false;  // a bitmap whose pixels are not all in its file is converted
    bool keepHistory = true;   // a texture's old bytes are kept before it is replaced
    bool ownSize = false;      // a square picture of another size than the template's is saved at its own
    std::string output;        // empty: beside each input
    bool outputIsFolder = false;
    std::vector<std::string> inputs;
};

// A file that is refused, saying why; the number is never shown.
FailureCode Refusal(const std::string& why)
{
    return FailureCode(EINVAL, why);
}

// The command line's words as Qt's text, one character for each byte, so
// that a name that is no valid UTF-8 comes back out with its own bytes.
QString Word(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
std::string WordBytes(const QString& word)
{
    return word.toLatin1().toStdString();
}

// Every option, in one place: its names, and whether it takes a value.
struct OptionTable {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{QStringLiteral("version")};
    QCommandLineOption templateFile{QStringLiteral("template"), QString(), QStringLiteral("FILE")};
    // The answers to Save as Texture's question, when colours are missing.
    QCommandLineOption matchColours{QStringLiteral("match-colours")};
    QCommandLineOption dither{QStringLiteral("dither")};
    QCommandLineOption keepNumbers{QStringLiteral("keep-numbers")};
    QCommandLineOption acceptDamaged{QStringLiteral("accept-damaged")};
    QCommandLineOption noHistory{QStringLiteral("no-history")};
    QCommandLineOption ownSize{QStringLiteral("own-size")};
    QCommandLineOption output{QStringLiteral("o"), QString(), QStringLiteral("OUT")};

    void AddTo(QCommandLineParser& parser) const
    {
        for (const QCommandLineOption* option :
             {&help, &version, &templateFile, &matchColours, &dither, &keepNumbers, &acceptDamaged, &noHistory,
              &ownSize, &output})
            parser.addOption(*option);
    }
};

// The word as it was given for the option `name` that Qt did not know.
std::string GivenAs(const std::vector<std::string>& args, const QString& name)
{
    const std::string bytes = WordBytes(name);
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        const std::string bare = arg.substr(0, arg.find('='));
        if (bare == "-" + bytes || bare == "--" + bytes)
            return bare;
    }
    return "--" + bytes;
}

// Where the input's output goes.
std::string OutputPath(const std::string& input, const Options& options)
{
    namespace fs = std::filesystem;
    if (!options.output.empty() && !options.outputIsFolder)
        return options.output;
    fs::path name;
    if (options.direction == Direction::ToBitmap) {
        name = BitmapNameFor(input);
    } else {
        const std::optional<std::string> texture = TextureNameOf(input);
        if (!texture)
            throw Refusal("does not end in .bmp; name its texture with -o");
        name = *texture;
    }
    return options.output.empty() ? name.string() : (fs::path(options.output) / name.filename()).string();
}

// The regular files among the inputs, by device and inode.
std::set<std::pair<dev_t, ino_t>> InputFiles(const std::vector<std::string>& inputs)
{
    std::set<std::pair<dev_t, ino_t>> files;
    for (const std::string& input : inputs) {
        struct stat st {};
        if (::stat(input.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.emplace(st.st_dev, st.st_ino);
    }
    return files;
}

// An output that is an input under another name (or the same) would be
// overwritten by what was made of it.
void RefuseAnInput(const std::string& output, const std::set<std::pair<dev_t, ino_t>>& inputs)
{
    struct stat st {};
    if (::stat(output.c_str(), &st) == 0 && S_ISREG(st.st_mode) && inputs.count({st.st_dev, st.st_ino}) != 0)
        throw Refusal("its output \"" + output + "\" is an input; nothing was written");
}

// The header template named, or the one looked for, if it will make
// textures into bitmaps.
HeaderTemplate ReadTemplate(const std::string& named, const std::string& startFolder, const DataFolders& folders)
{
    HeaderTemplate found =
        FindHeaderTemplate(named.empty() ? TemplatePlaces(startFolder, folders) : std::vector<std::string>{named});
    if (found.Problem())
        throw *found.Problem();
    return found;
}

Bytes ToBitmap(const std::string& input, const HeaderTemplate& headerTemplate, std::ostream& err)
{
    TextureFile file = ReadTextureFile(input, headerTemplate);
    if (file.isBitmap)
        throw Refusal("is a bitmap already; use to-texture");
    if (!file.note.empty())
        err << "pelvane-convert: " << EscapeControls(input) << ": note: " << file.note << "\n";
    return std::move(file.image);
}

// The texture that `output` holds, when it is a regular file that may be
// one of the template's size or of its own; none otherwise, also when it
// cannot be read.
std::optional<Bytes> ExistingTexture(const std::string& output, const HeaderTemplate& headerTemplate)
{
    struct stat st {};
    if (::stat(output.c_str(), &st) != 0 || !S_ISREG(st.st_mode)
        || (static_cast<std::size_t>(st.st_size) != headerTemplate.TextureLength()
            && !headerTemplate.OwnSquareSide(static_cast<std::size_t>(st.st_size))))
        return std::nullopt;
    try {
        return ReadWholeFile(output);
    } catch (const FailureCode&) {
        return std::nullopt;
    }
}

// Save as Texture's bytes for the image; the questions it would ask are
// answered by the options given, and without one the file is refused.
Bytes ToTexture(const std::string& input, const std::string& output, const HeaderTemplate& headerTemplate,
                const Options& options, std::ostream& err)
{
    const TextureAnswer missingColours = options.missingColours;
    const Bytes image = ReadWholeFile(input);
    const std::optional<Bytes> existing = ExistingTexture(output, headerTemplate);
    std::optional<FailureCode> unanswered;
    const auto ask = [&](const TextureQuestion& question) {
        if (question.kind == TextureQuestion::Kind::OtherSize) {
            if (options.ownSize)
                return TextureAnswer::OwnSize;
            const std::string size = std::to_string(question.width) + "x" + std::to_string(question.height);
            unanswered = Refusal(question.summary + " Nothing was written; use --own-size to write a texture of its "
                                 "size with the template's palette, or make a template of its size with "
                                 "pelvane-header --size " + size + " and pass it with --template.");
            return TextureAnswer::Cancel;
        }
        if (question.kind == TextureQuestion::Kind::PixelsMissing) {
            if (options.acceptDamaged)
                return TextureAnswer::AcceptDamaged;
            unanswered = Refusal(question.summary
                                 + " Nothing was written; use --accept-damaged to convert it with the missing pixels "
                                   "colour 0.");
            return TextureAnswer::Cancel;
        }
        const bool hasNumbers = std::count(question.answers.begin(), question.answers.end(),
                                           TextureAnswer::KeepNumbers) != 0;
        if (missingColours == TextureAnswer::Cancel)
            unanswered = Refusal(question.summary
                                 + " Nothing was written; use --match-colours to give them the nearest colour the "
                                   "palette has, --dither to dither them from its colours"
                                 + (hasNumbers ? ", or --keep-numbers to keep each pixel's palette number."
                                               : " (--keep-numbers is for 8-bit bitmaps only)."));
        else if (missingColours == TextureAnswer::KeepNumbers && !hasNumbers)
            unanswered = Refusal("is not an 8-bit bitmap and has no palette numbers to keep; "
                                 "--match-colours gives its pixels the nearest colour the palette has");
        return unanswered ? TextureAnswer::Cancel : missingColours;
    };
    // Nothing for a short run; on a terminal, a line that counts a long one.
    const bool terminal = &err == &std::cerr && ::isatty(STDERR_FILENO);
    const auto started = std::chrono::steady_clock::now();
    bool counting = false;
    const auto progress = [&](int done, int total) {
        if (!terminal || std::chrono::steady_clock::now() - started < std::chrono::milliseconds(500))
            return true;
        err << "\rpelvane-convert: " << EscapeControls(input) << ": matching colours, " << (100LL * done / std::max(total, 1))
            << "%" << std::flush;
        counting = true;
        return true;
    };
    TextureResult result = SaveAsTexture(image, headerTemplate, existing ? &*existing : nullptr, ask, progress);
    if (counting)
        err << "\r\033[K" << std::flush;
    switch (result.refusal) {
    case TextureResult::Refusal::None:
        break;
    case TextureResult::Refusal::Cancelled:
    case TextureResult::Refusal::Incomplete:
        throw unanswered.value_or(Refusal("was not converted"));
    case TextureResult::Refusal::Unreadable:
        throw Refusal(result.reason);
    case TextureResult::Refusal::WrongSize:
        throw Refusal(result.reason + " Make a template of its size with pelvane-header --size "
                      + std::to_string(result.width) + "x" + std::to_string(result.height)
                      + " and pass it with --template.");
    case TextureResult::Refusal::NoPalette:
        throw Refusal(result.reason);
    }
    // The window would keep the bytes after the first 1078 of anything; a
    // script is better told.
    if (!result.isPicture)
        throw Refusal(image.empty() ? "is empty" : "is not a picture");
    for (const std::string& note : result.notes)
        err << "pelvane-convert: " << EscapeControls(input) << ": note: " << note << "\n";
    return std::move(result.texture);
}

}  // namespace

int RunConvertCommand(const std::vector<std::string>& args, const std::string& startFolder,
                      const DataFolders& folders, const std::string& historyFolder, std::ostream& out,
                      std::ostream& err, const HistoryLimits& historyLimits)
{
    const auto usageError = [&err](const std::string& message) {
        err << "pelvane-convert: " << EscapeControls(message) << "\n"
            << "Try 'pelvane-convert --help' for more information.\n";
        return 2;
    };
    // Help and version win over everything else before the options end;
    // restore's --version names a version of the texture.
    const bool restoring = !args.empty() && args.front() == "restore";
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h") {
            out << Usage;
            return 0;
        }
        if (arg == "--version" && !restoring) {
            out << "pelvane-convert " << Version << "\n";
            return 0;
        }
    }
    if (args.empty())
        return usageError("say to-bmp or to-texture");
    if (args.front() == "history" || restoring)
        return RunHistoryCommand(args, TextureHistory(historyFolder, historyLimits), out, err);

    Options options;
    const std::string& command = args.front();
    if (command == "to-bmp")
        options.direction = Direction::ToBitmap;
    else if (command == "to-texture")
        options.direction = Direction::ToTexture;
    else if (command.size() > 1 && command[0] == '-')
        return usageError("the command comes first: to-bmp or to-texture");
    else
        return usageError("unknown command " + command + "; say to-bmp or to-texture");

    QCommandLineParser parser;
    // "-frob" is one unknown option, not four.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const OptionTable table;
    table.AddTo(parser);
    QStringList words{QStringLiteral("pelvane-convert")};
    for (const std::string& arg : args)
        words << Word(arg);
    if (!parser.parse(words)) {
        if (!parser.unknownOptionNames().isEmpty())
            return usageError("unknown option " + GivenAs(args, parser.unknownOptionNames().front()));
        const std::string last = args.back();
        if (last == "-o" || last == "--template")
            return usageError(last + " needs a value");
        return usageError(WordBytes(parser.errorText()));
    }
    for (const auto& [option, name] : {std::pair{&table.output, "-o"}, std::pair{&table.templateFile, "--template"}}) {
        const QStringList values = parser.values(*option);
        if (values.size() > 1)
            return usageError(std::string(name) + " is given twice");
        if (values.size() == 1 && values.front().isEmpty())
            return usageError(std::string(name) + " needs a value");
    }
    options.output = WordBytes(parser.value(table.output));
    options.templatePath = WordBytes(parser.value(table.templateFile));
    const std::pair<const QCommandLineOption*, TextureAnswer> answers[] = {
        {&table.matchColours, TextureAnswer::MatchColours},
        {&table.dither, TextureAnswer::MatchAndDither},
        {&table.keepNumbers, TextureAnswer::KeepNumbers}};
    for (const auto& [option, answer] : answers) {
        if (!parser.isSet(*option))
            continue;
        if (options.direction != Direction::ToTexture)
            return usageError("--" + WordBytes(option->names().front()) + " is for to-texture only");
        if (options.missingColours != TextureAnswer::Cancel)
            return usageError("--match-colours, --dither and --keep-numbers exclude each other");
        options.missingColours = answer;
    }
    // The switches that only to-texture takes, and what each sets.
    const struct {
        const QCommandLineOption* option;
        bool* setting;
        bool value;
        const char* usage;
    } switches[] = {
        {&table.ownSize, &options.ownSize, true, "--own-size is for to-texture only"},
        {&table.acceptDamaged, &options.acceptDamaged, true, "--accept-damaged is for to-texture only"},
        {&table.noHistory, &options.keepHistory, false, "--no-history is for to-texture and restore only"},
    };
    for (const auto& s : switches) {
        if (!parser.isSet(*s.option))
            continue;
        if (options.direction != Direction::ToTexture)
            return usageError(s.usage);
        *s.setting = s.value;
    }
    const QStringList positional = parser.positionalArguments();
    for (qsizetype i = 1; i < positional.size(); ++i)
        options.inputs.push_back(WordBytes(positional[i]));
    if (options.inputs.empty())
        return usageError("no input files");
    if (!options.output.empty()) {
        std::error_code error;
        options.outputIsFolder = std::filesystem::is_directory(options.output, error);
        if (options.inputs.size() > 1 && !options.outputIsFolder)
            return usageError("with several inputs -o names an existing folder, and \"" + options.output
                              + "\" is none");
    }

    HeaderTemplate headerTemplate;
    try {
        headerTemplate = ReadTemplate(options.templatePath, startFolder, folders);
    } catch (const FailureCode& failure) {
        err << "pelvane-convert: " << EscapeControls(failure.Description) << "\n";
        return 1;
    }

    bool allDone = true;
    const auto report = [&](const std::string& input, const std::string& description) {
        err << "pelvane-convert: " << EscapeControls(input) << ": " << EscapeControls(description) << "\n";
        allDone = false;
    };
    const std::set<std::pair<dev_t, ino_t>> inputFiles = InputFiles(options.inputs);
    const TextureHistory history(historyFolder, historyLimits);
    ReplaceBatch batch;
    std::vector<const std::string*> inputOfEntry;
    std::set<std::string> outputs;
    for (const std::string& input : options.inputs) {
        try {
            const std::string output = OutputPath(input, options);
            if (outputs.count(output) != 0)
                throw Refusal("its output \"" + output + "\" is an earlier input's output too");
            RefuseAnInput(output, inputFiles);
            if (options.direction == Direction::ToBitmap) {
                batch.Add(output, ToBitmap(input, headerTemplate, err));
            } else {
                const Bytes texture = ToTexture(input, output, headerTemplate, options, err);
                if (options.keepHistory)
                    KeepForHistory(history, output, texture);
                batch.Add(output, texture);
            }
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

}  // namespace pelvane::convert

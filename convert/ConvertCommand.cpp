#include "convert/ConvertCommand.h"

#include <cerrno>
#include <cstddef>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <utility>

#include "core/Bitmap.h"
#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "core/FileReading.h"
#include "core/Names.h"
#include "core/ReplaceFile.h"
#include "core/TemplateFiles.h"
#include "core/Text.h"
#include "core/Version.h"
#include "convert/HistoryCommand.h"
#include "convert/TextureCommand.h"
#include "picture/SaveAsTexture.h"

namespace pelvane::convert {

namespace {

constexpr const char* Usage =
    "usage: pelvane-convert to-bmp     [--template FILE] [--overwrite] [-o OUT] TEXTURE...\n"
    "       pelvane-convert to-texture [--template FILE] [--match-colours | --dither | --keep-numbers]\n"
    "                                  [--own-size] [--accept-damaged] [--no-history] [-o OUT] BITMAP...\n"
    "       pelvane-convert history TEXTURE\n"
    "       pelvane-convert restore [--version N] [--no-history] TEXTURE\n"
    "       pelvane-convert --help | --version\n"
    "to-bmp puts the header template in front of each texture and writes the\n"
    "bitmap NAME.bmp beside it; a file there that holds other bytes (the\n"
    "texture in another header, or a repaint not yet put back) is left as it\n"
    "is unless --overwrite is given. to-texture turns each bitmap back into\n"
    "a texture named as the bitmap without its .bmp (demo.0af.bmp gives\n"
    "demo.0af).\n"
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
    "is given. history lists the versions kept of a texture, oldest first,\n"
    "numbered from 1, the oldest kept, each dated by when its bytes became the\n"
    "texture, and last the texture as it is now; restore puts version N (the\n"
    "newest unless --version says) back, keeping the bytes it replaces in turn\n"
    "as the newest version. A version keeps its number until older ones are\n"
    "pruned.\n";

enum class Direction { ToBitmap, ToTexture };

struct Options {
    Direction direction = Direction::ToBitmap;
    std::string templatePath;  // empty: looked for
    TextureOptions texture;    // to-texture's answers
    bool keepHistory = true;   // a texture's old bytes are kept before it is replaced
    bool overwrite = false;    // a bitmap that holds other bytes is replaced
    std::string output;        // empty: beside each input
    bool outputIsFolder = false;
    std::vector<std::string> inputs;
};

// Every option, in one place: its names, and whether it takes a value.
struct OptionSpec {
    const char* name;
    bool takesValue;
};
constexpr OptionSpec OptionTable[] = {
    {"help", false},          {"h", false},           {"version", false},        {"template", true},
    {"match-colours", false}, {"dither", false},      {"keep-numbers", false},   {"accept-damaged", false},
    {"no-history", false},    {"own-size", false},    {"overwrite", false},      {"o", true},
};

// The command line, read as the option table says. An option is named with
// one dash or two ("-o", "--template"), its value follows as the next word
// or after "=", and options may come after the files; "--" ends them.
struct CommandLine {
    std::map<std::string, std::vector<std::string>> values;  // by option name; "" for a switch
    std::vector<std::string> positional;                     // the command first
    std::string unknownOption;                               // the first, as it was given
    std::string error;

    explicit CommandLine(const std::vector<std::string>& args)
    {
        bool optionsEnded = false;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& arg = args[i];
            if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
                positional.push_back(arg);
                continue;
            }
            if (arg == "--") {
                optionsEnded = true;
                continue;
            }
            const std::size_t equals = arg.find('=');
            const std::string given = arg.substr(0, equals);
            const std::string name = given.substr(given.rfind("--", 0) == 0 ? 2 : 1);
            const OptionSpec* known = nullptr;
            for (const OptionSpec& option : OptionTable)
                if (name == option.name)
                    known = &option;
            if (known == nullptr) {
                if (unknownOption.empty())
                    unknownOption = given;
                continue;
            }
            std::string value;
            if (equals != std::string::npos && !known->takesValue) {
                error = "Unexpected value after '" + given + "'.";
                continue;
            }
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (known->takesValue) {
                if (i + 1 == args.size()) {
                    error = given + " needs a value";
                    continue;
                }
                value = args[++i];
            }
            values[name].push_back(value);
        }
    }

    bool IsSet(const std::string& name) const { return values.count(name) != 0; }
};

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
            throw Refusal(options.outputIsFolder
                              ? "does not end in .bmp; name its texture with -o and a file, not a folder"
                              : "does not end in .bmp; name its texture with -o");
        name = *texture;
    }
    return options.output.empty() ? name.string() : (fs::path(options.output) / name.filename()).string();
}

// The output's whole name from the start folder, however it is spelt
// ("x", "./x"), without asking the system: "." steps go, but not "dir/..",
// which a link named dir would take elsewhere.
std::string WholeName(const std::string& output, const std::string& startFolder)
{
    std::filesystem::path whole;
    for (const std::filesystem::path& step : std::filesystem::path(startFolder) / output)
        if (step != ".")
            whole /= step;
    return whole.string();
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
    if (!named.empty())
        return UsableTemplateAt(named);
    HeaderTemplate found = FindHeaderTemplate(TemplatePlaces(startFolder, folders));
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
    // Its bitmap shows wrong (cut short, or with pixels to spare): say why.
    if (const std::optional<LengthMismatch> mismatch =
            LengthAgainstTemplate(file.image, file.isBitmap, file.note, headerTemplate))
        err << "pelvane-convert: " << EscapeControls(input) << ": note: " << mismatch->length
            << (mismatch->length == 1 ? " byte" : " bytes") << "; the header template expects " << mismatch->expected
            << "\n";
    return std::move(file.image);
}

// ShouldWrite's rule for a bitmap, whose refusal says what would be lost:
// the texture's own picture in another header, which the bitmap gives back
// as it is, or a repaint that the texture lacks. A file that is no picture
// keeps ShouldWrite's words.
bool ShouldWriteBitmap(const std::string& output, const Bytes& bitmap, const HeaderTemplate& headerTemplate,
                       bool overwrite)
{
    try {
        return ShouldWrite(output, bitmap, overwrite);
    } catch (const FailureCode& refusal) {
        if (bitmap.size() < HeaderSize)
            throw;
        HeldPicture held = HeldPicture::NoPicture;
        try {
            held = WhatPictureHolds(ReadRegularFile(output, false), Bytes(bitmap.begin() + HeaderSize, bitmap.end()),
                                    headerTemplate);
        } catch (const FailureCode&) {
            // Unreadable now, or too large to look at: it may hold anything.
        } catch (const std::bad_alloc&) {
        }
        const std::string named = "\"" + output + "\" ";
        switch (held) {
        case HeldPicture::TheTexture:
            throw FailureCode(refusal.Number, named + "holds this texture in another header and was left as it "
                                                      "is; --overwrite rewrites it");
        case HeldPicture::AnotherPicture:
            throw FailureCode(refusal.Number, named + "holds a repaint not yet put back and was left as it is; "
                                                      "to-texture puts it back, --overwrite loses it");
        case HeldPicture::NoPicture:
            break;
        }
        throw;
    }
}

// How much the history of textures keeps, as the settings file says; a
// file that is ignored is said (once: each run reads it once at most).
HistoryLimits LimitsFrom(const SettingsFile& settings, std::ostream& err)
{
    if (const QString problem = settings.Problem(); !problem.isEmpty())
        err << "pelvane-convert: " << EscapeControls(problem.toStdString()) << "\n";
    return HistoryLimitsFrom(settings);
}

// The history, which says on the error output when a texture waits for
// another program that is keeping or replacing it.
TextureHistory HistoryAt(const std::string& folder, const HistoryLimits& limits, std::ostream& err)
{
    TextureHistory history(folder, limits);
    history.SetWaitNotice([&err](const std::string& texture) {
        err << "pelvane-convert: " << EscapeControls(texture) << ": waiting while another program replaces it\n"
            << std::flush;
    });
    return history;
}

}  // namespace

int RunConvertCommand(const std::vector<std::string>& args, const std::string& startFolder,
                      const DataFolders& folders, const std::string& historyFolder, std::ostream& out,
                      std::ostream& err, const SettingsFile& settings)
{
    const auto usageError = [&err](const std::string& message) {
        err << "pelvane-convert: " << EscapeControls(message) << "\n"
            << "Try 'pelvane-convert --help' for more information.\n";
        return 2;
    };
    const auto failed = [&err](const FailureCode& failure) {
        err << "pelvane-convert: " << EscapeControls(failure.Description) << "\n";
        return 1;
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
        return RunHistoryCommand(args, HistoryAt(historyFolder, LimitsFrom(settings, err), err), out, err);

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

    const CommandLine line(args);
    if (!line.unknownOption.empty())
        return usageError("unknown option " + line.unknownOption);
    if (!line.error.empty())
        return usageError(line.error);
    for (const auto& [option, name] : {std::pair{"o", "-o"}, std::pair{"template", "--template"}}) {
        const auto values = line.values.find(option);
        if (values == line.values.end())
            continue;
        if (values->second.size() > 1)
            return usageError(std::string(name) + " is given twice");
        if (values->second.front().empty())
            return usageError(std::string(name) + " needs a value");
    }
    if (line.IsSet("o"))
        options.output = line.values.at("o").front();
    if (line.IsSet("template"))
        options.templatePath = line.values.at("template").front();
    const std::pair<const char*, MissingColours> answers[] = {{"match-colours", MissingColours::Match},
                                                              {"dither", MissingColours::Dither},
                                                              {"keep-numbers", MissingColours::KeepNumbers}};
    for (const auto& [option, answer] : answers) {
        if (!line.IsSet(option))
            continue;
        if (options.direction != Direction::ToTexture)
            return usageError("--" + std::string(option) + " is for to-texture only");
        if (options.texture.missingColours != MissingColours::Refuse)
            return usageError("--match-colours, --dither and --keep-numbers exclude each other");
        options.texture.missingColours = answer;
    }
    // The switches that only one direction takes, and what each sets.
    const struct {
        const char* option;
        Direction direction;
        bool* setting;
        bool value;
        const char* usage;
    } switches[] = {
        {"own-size", Direction::ToTexture, &options.texture.ownSize, true, "--own-size is for to-texture only"},
        {"accept-damaged", Direction::ToTexture, &options.texture.acceptDamaged, true,
         "--accept-damaged is for to-texture only"},
        {"no-history", Direction::ToTexture, &options.keepHistory, false,
         "--no-history is for to-texture and restore only"},
        {"overwrite", Direction::ToBitmap, &options.overwrite, true,
         "--overwrite is for to-bmp only; to-texture keeps the textures it replaces in the history"},
    };
    for (const auto& s : switches) {
        if (!line.IsSet(s.option))
            continue;
        if (options.direction != s.direction)
            return usageError(s.usage);
        *s.setting = s.value;
    }
    options.inputs.assign(line.positional.begin() + 1, line.positional.end());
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
        return failed(failure);
    }
    // to-bmp replaces no texture, and leaves the settings file alone.
    const HistoryLimits historyLimits =
        options.direction == Direction::ToTexture ? LimitsFrom(settings, err) : HistoryLimits{};

    bool allDone = true;
    const auto report = [&](const std::string& input, const std::string& description) {
        err << "pelvane-convert: " << EscapeControls(input) << ": " << EscapeControls(description) << "\n";
        allDone = false;
    };
    const std::set<std::pair<dev_t, ino_t>> inputFiles = InputFiles(options.inputs);
    const TextureHistory history = HistoryAt(historyFolder, historyLimits, err);
    // The textures' copies are all kept before any of them is replaced, so
    // their locks are held from the first copy to the last replacement,
    // taken at once in the history's one order: two runs of the same
    // textures then never wait for each other.
    TextureLocks locked;
    if (options.direction == Direction::ToTexture) {
        std::vector<std::string> textures;
        for (const std::string& input : options.inputs) {
            try {
                textures.push_back(OutputPath(input, options));
            } catch (const FailureCode&) {
                // said when the input's turn comes
            }
        }
        locked = history.Lock(textures);
    }
    ReplaceBatch batch;
    std::vector<const std::string*> inputOfEntry;
    std::set<std::string> outputs;
    std::vector<std::string> kept;  // the textures whose copies the history kept
    for (const std::string& input : options.inputs) {
        try {
            const std::string output = OutputPath(input, options);
            const std::string wholeOutput = WholeName(output, startFolder);
            if (outputs.count(wholeOutput) != 0)
                throw Refusal("its output \"" + output + "\" is an earlier input's output too");
            RefuseAnInput(output, inputFiles);
            if (options.direction == Direction::ToBitmap) {
                const Bytes bitmap = ToBitmap(input, headerTemplate, err);
                if (!ShouldWriteBitmap(output, bitmap, headerTemplate, options.overwrite)) {
                    outputs.insert(wholeOutput);  // it holds the bitmap already
                    continue;
                }
                batch.Add(output, bitmap);
            } else {
                const Bytes texture = ToTexture(input, output, headerTemplate, options.texture, err);
                // The batch replaces the textures together, once every copy
                // is kept: none may go before its texture is replaced.
                if (options.keepHistory) {
                    KeepForHistory(history, output, texture, TextureHistory::Pruning::AfterTheBatch);
                    kept.push_back(output);
                }
                batch.Add(output, texture);
            }
            outputs.insert(wholeOutput);
            inputOfEntry.push_back(&input);
        } catch (const FailureCode& failure) {
            report(input, failure.Description);
        } catch (const std::bad_alloc&) {
            report(input, "not enough memory for the whole file");
        }
    }
    for (const ReplaceBatch::Failure& failure : batch.Commit())
        report(*inputOfEntry[failure.entry], failure.failure.Description);
    if (!kept.empty())
        history.Prune(kept);
    return allDone ? 0 : 1;
}

}  // namespace pelvane::convert

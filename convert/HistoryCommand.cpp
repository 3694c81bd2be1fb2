#include "convert/HistoryCommand.h"

#include <cerrno>
#include <cstddef>
#include <ostream>

#include "core/FailureCode.h"
#include "core/Text.h"

namespace pelvane::convert {

namespace {

// What a listing says after a version's size, when there is more to say.
std::string CheckMark(const TextureVersion& version)
{
    switch (version.check) {
    case TextureVersion::Check::Whole:
        break;
    case TextureVersion::Check::Unchecked:
        return "  unchecked";
    case TextureVersion::Check::Damaged:
        return "  damaged (" + version.damage + ")";
    }
    return {};
}

}  // namespace

void KeepForHistory(const TextureHistory& history, const std::string& texture, const Bytes& replacement,
                    TextureHistory::Pruning pruning)
{
    try {
        history.KeepCurrent(texture, &replacement, pruning);
    } catch (const FailureCode& failure) {
        throw FailureCode(failure.Number, "no copy of \"" + texture + "\" could be kept in the history ("
                                              + failure.Description
                                              + "); nothing was written. --no-history replaces it without one");
    }
}

int RunHistoryCommand(const std::vector<std::string>& args, const TextureHistory& history, std::ostream& out,
                      std::ostream& err)
{
    const std::string& command = args.front();
    const auto usageError = [&err](const std::string& message) {
        err << "pelvane-convert: " << EscapeControls(message) << "\n"
            << "Try 'pelvane-convert --help' for more information.\n";
        return 2;
    };
    std::string texture, versionWord;
    bool keep = true, optionsEnd = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && command == "restore" && (arg == "--version" || arg.rfind("--version=", 0) == 0)) {
            if (arg == "--version" && i + 1 == args.size())
                return usageError("--version needs a number");
            versionWord = arg == "--version" ? args[++i] : arg.substr(10);
        } else if (!optionsEnd && command == "restore" && arg == "--no-history") {
            keep = false;
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option " + arg.substr(0, arg.find('=')) + " for " + command);
        } else if (texture.empty() && !arg.empty()) {
            texture = arg;
        } else {
            return usageError(command + " takes one texture");
        }
    }
    if (texture.empty())
        return usageError(command + " needs a texture");

    // A restore keeps and replaces under the texture's lock, taken before
    // the versions are counted, so that version N is the one it names.
    const TextureLocks locked = command == "restore" ? history.Lock({texture}) : TextureLocks();
    const std::vector<TextureVersion> versions = history.Versions(texture);
    if (command == "history") {
        if (versions.empty())
            err << "pelvane-convert: " << EscapeControls(texture) << ": no versions of it are kept\n";
        for (std::size_t i = 0; i < versions.size(); ++i)
            out << i + 1 << "  " << versions[i].time << "  " << Grouped(versions[i].size) << " bytes"
                << EscapeControls(CheckMark(versions[i])) << "\n";
        return 0;
    }

    std::size_t number = 1;
    if (!versionWord.empty()) {
        if (versionWord.find_first_not_of("0123456789") != std::string::npos || versionWord.size() > 6
            || std::stoul(versionWord) == 0)
            return usageError("--version takes a number from 1, the newest version");
        number = std::stoul(versionWord);
    }
    const auto report = [&](const std::string& description) {
        err << "pelvane-convert: " << EscapeControls(texture) << ": " << EscapeControls(description) << "\n";
        return 1;
    };
    if (number > versions.size())
        return report(versions.empty() ? "no versions of it are kept"
                                       : "there is no version " + std::to_string(number) + "; "
                                             + std::to_string(versions.size()) + " are kept (pelvane-convert history)");
    try {
        const Bytes bytes = history.ReadVersion(versions[number - 1]);
        if (keep)
            KeepForHistory(history, texture, bytes);
        history.Replace(texture, bytes, false);
    } catch (const FailureCode& failure) {
        return report(failure.Description);
    }
    return 0;
}

}  // namespace pelvane::convert

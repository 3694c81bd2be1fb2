#include "convert/HistoryCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>

#include "core/Deadline.h"
#include "core/FailureCode.h"
#include "core/Text.h"

namespace pelvane::convert {

namespace {

// "versions 1 to 4 are kept", or "only version 1 is kept".
std::string Kept(const std::vector<TextureVersion>& versions)
{
    return versions.size() == 1 ? "only version 1 is kept"
                                : "versions 1 to " + std::to_string(versions.size()) + " are kept";
}

// One line of `history`: "3  2026-12-14 14:02:11  65,536 bytes".
std::string Line(const std::string& number, const TextureVersion& version)
{
    return number + "  " + version.made + "  " + Grouped(version.size) + " bytes";
}

// Whether the file holds exactly `bytes`; an unreadable file does not.
bool HoldsBytes(const std::string& path, const Bytes& bytes)
{
    try {
        return ReadRegularFileStart(path, bytes.size() + 1) == bytes;
    } catch (const FailureCode&) {
        return false;
    }
}

// The file's bytes, when it is a regular file that can be read; past the
// read limit, which no version passes, its first bytes beyond it.
std::optional<Bytes> ReadIfRegular(const std::string& path)
{
    try {
        return ReadRegularFileStart(path, ReadLimit + 1);
    } catch (const FailureCode&) {
        return std::nullopt;
    }
}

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
    const auto report = [&](const std::string& description) {
        err << "pelvane-convert: " << EscapeControls(texture) << ": " << EscapeControls(description) << "\n";
        return 1;
    };
    const std::vector<TextureVersion> versions = history.Versions(texture);  // newest first
    std::optional<TextureVersion> now;  // none: no file of that name
    try {
        now = TextureNow(texture);
    } catch (const FailureCode& failure) {
        if (failure.Number != ENOENT)
            return report(failure.Description);
        if (versions.empty())
            return report("there is no such file, and no versions of it are kept");
    }
    // The texture's bytes, where it is a regular file (none is longer than
    // a version can be), to compare with the versions.
    const std::optional<Bytes> bytes = now ? ReadIfRegular(texture) : std::nullopt;

    if (command == "history") {
        if (now && versions.empty())
            err << "pelvane-convert: " << EscapeControls(texture) << ": no versions of it are kept\n";
        std::string same;  // the versions whose bytes the texture holds: "2, 4"
        for (auto version = versions.rbegin(); version != versions.rend(); ++version) {
            out << Line(std::to_string(version->number), *version) << EscapeControls(CheckMark(*version))
                << (version->number == 1 ? "  first kept" : "") << "\n";
            if (bytes && version->size == bytes->size() && HoldsBytes(version->file, *bytes))
                same += (same.empty() ? "" : ", ") + std::to_string(version->number);
        }
        // A texture removed since its versions were kept can be restored.
        if (!now)
            return report("there is no such file now; restore puts the newest version back");
        out << Line("now", *now) << "  the texture as it is";
        if (!same.empty())
            out << ", the bytes of version" << (same.find(',') == std::string::npos ? " " : "s ") << same;
        out << "\n";
        return 0;
    }

    std::size_t number = versions.empty() ? 0 : versions.front().number;  // the newest
    if (!versionWord.empty()) {
        if (versionWord.find_first_not_of("0123456789") != std::string::npos || versionWord.size() > 6
            || std::stoul(versionWord) == 0)
            return usageError("--version takes a number from 1, the oldest version kept");
        number = std::stoul(versionWord);
    }
    const auto chosen = std::find_if(versions.begin(), versions.end(),
                                     [number](const TextureVersion& version) { return version.number == number; });
    if (chosen == versions.end())
        return report(versions.empty() ? "no versions of it are kept"
                                        : "there is no version " + std::to_string(number) + "; " + Kept(versions)
                                              + " (pelvane-convert history)");
    const std::string described = "version " + std::to_string(chosen->number) + ", made " + chosen->made + ", "
                                  + Grouped(chosen->size) + " bytes";
    try {
        const Bytes version = history.ReadVersion(*chosen);
        // Written again, the same bytes would only take a new date.
        if (bytes == version) {
            out << EscapeControls(texture) << ": holds " << described << " already; nothing was written\n";
            return 0;
        }
        if (keep)
            KeepForHistory(history, texture, version);
        history.Replace(texture, version, false);
    } catch (const FailureCode& failure) {
        return report(failure.Description);
    }
    out << EscapeControls(texture) << ": put back " << described;
    if (!now) {
        out << "; there was no file to keep";
    } else if (!keep) {
        out << "; the bytes it replaced were not kept (--no-history)";
    } else if (const std::vector<TextureVersion> after = history.Versions(texture); bytes && !after.empty()) {
        // What it replaced is the newest version now, kept or kept already;
        // past the limits the oldest went, and every number went down.
        const std::size_t expected = versions.size() + (after.front().file != versions.front().file ? 1 : 0);
        out << "; the bytes it replaced are version " << after.front().number;
        if (expected > after.size()) {
            const std::size_t gone = expected - after.size();
            out << " (the oldest " << (gone == 1 ? "version" : std::to_string(gone) + " versions")
                << " went, past the history's limits: the others' numbers are " << gone << " lower)";
        }
    }
    out << "\n";
    return 0;
}

}  // namespace pelvane::convert

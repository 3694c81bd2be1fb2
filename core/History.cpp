#include "core/History.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FailureCode.h"
#include "core/FileHandle.h"
#include "core/FileReading.h"
#include "core/Names.h"
#include "core/ReplaceFile.h"

namespace pelvane {

namespace {

// The file in each texture's folder that names the texture.
constexpr const char* NameFile = "texture";

// The texture's absolute path without "." and ".." steps: the name its
// history is kept under, however the texture was named.
std::string NormalAbsolutePath(const std::string& path)
{
    return std::filesystem::absolute(path).lexically_normal().string();
}

// FNV-1a: a short, stable fingerprint of the texture's whole path, so that
// two textures of one name in two aircraft never share a folder.
std::uint64_t Fingerprint(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The texture's own name, kept readable in its folder's name: letters,
// digits, dots, dashes and underscores, at most 40 of them.
std::string ReadablePart(const std::string& path)
{
    std::string name = std::filesystem::path(path).filename().string(), part;
    for (unsigned char c : name) {
        if (part.size() == 40)
            break;
        part += (std::isalnum(c) || c == '.' || c == '-' || c == '_') ? char(c) : '_';
    }
    return part;
}

void MakeFolder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
        return;
    if (errno == ENOENT) {
        MakeFolder(std::filesystem::path(folder).parent_path().string());
        if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
            return;
    }
    throw FailureCode::FromErrno(errno, "Cannot make the history folder", folder);
}

// The folder's file names, without "." and "..".
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Version files are named by their time, "20261214-041530.123456789" in
// UTC, so that names sort as times do; anything else in the folder (its
// name file, a copy cut short by a crash) is no version.
bool IsVersionName(const std::string& name)
{
    if (name.size() != 25 || name[8] != '-' || name[15] != '.')
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (i != 8 && i != 15 && !std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

std::string VersionName(std::chrono::system_clock::time_point now)
{
    const auto since = now.time_since_epoch();
    const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    const long nanos = static_cast<long>((std::chrono::duration_cast<std::chrono::nanoseconds>(since)
                                         - std::chrono::seconds(seconds))
                                            .count());
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char name[32];
    std::strftime(name, sizeof name, "%Y%m%d-%H%M%S", &utc);
    char fraction[16];
    std::snprintf(fraction, sizeof fraction, ".%09ld", nanos);
    return std::string(name) + fraction;
}

// "2026-12-14 04:15:30" in local time.
std::string LocalTime(std::time_t seconds)
{
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// When the version of this name was kept.
std::time_t TimeOfName(const std::string& name)
{
    std::tm utc{};
    std::sscanf(name.c_str(), "%4d%2d%2d-%2d%2d%2d", &utc.tm_year, &utc.tm_mon, &utc.tm_mday, &utc.tm_hour,
                &utc.tm_min, &utc.tm_sec);
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    return ::timegm(&utc);
}

// The version file's size and modification time (when its bytes were
// made), without following a link.
TextureVersion VersionFile(const std::string& folder, const std::string& name)
{
    TextureVersion version;
    version.file = folder + "/" + name;
    version.time = LocalTime(TimeOfName(name));
    struct stat st {};
    const bool found = ::lstat(version.file.c_str(), &st) == 0;
    version.size = found ? static_cast<std::uint64_t>(st.st_size) : 0;
    version.made = found ? LocalTime(st.st_mtim.tv_sec) : version.time;
    return version;
}

std::uint64_t FileSize(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

void SyncFolder(const std::string& folder)
{
    FileHandle handle(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, "Cannot flush the history folder");
    if (::fsync(handle.Descriptor()) != 0)
        throw FailureCode::FromErrno(errno, "Cannot flush the history folder", folder);
    handle.Close();
}

// Writes the bytes as a new file of the user's alone, flushed to the disk,
// and only then gives it its name, so that a crash leaves either no
// version or a whole one. `modified`, when given, becomes its modification
// time.
void WriteNewFile(const std::string& folder, const std::string& name, const Bytes& bytes,
                  const timespec* modified = nullptr)
{
    const std::string action = "Cannot keep a copy in";
    std::string partial = folder + "/.new-" + std::to_string(std::random_device{}());
    FileHandle file(partial, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, action, 0600);
    try {
        if (::fchmod(file.Descriptor(), 0600) != 0)
            throw FailureCode::FromErrno(errno, action, partial);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = ::write(file.Descriptor(), bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                throw FailureCode::FromErrno(wrote < 0 ? errno : ENOSPC, action, partial);
            done += static_cast<std::size_t>(wrote);
        }
        // A date that cannot be set leaves the time of writing: the bytes
        // are what must be kept.
        if (modified) {
            const timespec times[2] = {{0, UTIME_OMIT}, *modified};
            (void)::futimens(file.Descriptor(), times);
        }
        if (::fsync(file.Descriptor()) != 0)
            throw FailureCode::FromErrno(errno, action, partial);
        file.Close();
        const std::string whole = folder + "/" + name;
        if (::rename(partial.c_str(), whole.c_str()) != 0)
            throw FailureCode::FromErrno(errno, action, whole);
        SyncFolder(folder);
    } catch (...) {
        ::unlink(partial.c_str());
        throw;
    }
}

struct Kept {
    std::string file;
    std::uint64_t size;
};

}  // namespace

TextureVersion TextureNow(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw FailureCode::FromErrno(errno, "Cannot look at", path);
    if (S_ISDIR(st.st_mode))
        throw FailureCode(EISDIR, "\"" + path + "\" is a folder, not a texture");
    TextureVersion now;
    now.file = path;
    now.made = LocalTime(st.st_mtim.tv_sec);
    now.size = static_cast<std::uint64_t>(st.st_size);
    return now;
}

std::string HistoryFolderFrom(const char* stateHome, const char* home)
{
    if (IsAbsoluteFolder(stateHome))
        return std::string(stateHome) + "/pelvane/history";
    if (IsAbsoluteFolder(home))
        return std::string(home) + "/.local/state/pelvane/history";
    return {};
}

TextureHistory::TextureHistory(std::string folder, HistoryLimits limits)
    : folder_(std::move(folder)), limits_(limits)
{
}

std::string TextureHistory::TextureFolder(const std::string& texture) const
{
    const std::string path = NormalAbsolutePath(texture);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fingerprint(path)));
    return folder_ + "/" + ReadablePart(path) + "-" + hash;
}

std::vector<TextureVersion> TextureHistory::Versions(const std::string& texture) const
{
    const std::string folder = TextureFolder(texture);
    std::vector<TextureVersion> versions;
    for (const std::string& name : Names(folder))
        if (IsVersionName(name)) {
            versions.push_back(VersionFile(folder, name));
            versions.back().number = versions.size();
        }
    std::reverse(versions.begin(), versions.end());
    return versions;
}

void TextureHistory::KeepCurrent(const std::string& texture, const Bytes* replacement, Pruning pruning) const
{
    struct stat st {};
    // Only a regular file has bytes to keep: a pipe or a device is written
    // in place, and reading it would take what its other end sends.
    if (::stat(texture.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    if (folder_.empty())
        throw FailureCode(ENOENT, "Cannot keep a copy of \"" + texture
                                      + "\": there is no folder for the history (neither XDG_STATE_HOME nor HOME is set)");
    const Bytes current = ReadWholeFile(texture);
    if (replacement && *replacement == current)
        return;

    const std::vector<TextureVersion> versions = Versions(texture);
    if (!versions.empty() && versions.front().size == current.size()) {
        try {
            if (ReadWholeFile(versions.front().file) == current)
                return;
        } catch (const FailureCode&) {
            // an unreadable version is no reason not to keep a new one
        }
    }

    const std::string folder = TextureFolder(texture);
    MakeFolder(folder);
    const std::string nameFile = folder + "/" + NameFile;
    if (::access(nameFile.c_str(), F_OK) != 0) {
        const std::string path = NormalAbsolutePath(texture) + "\n";
        WriteNewFile(folder, NameFile, Bytes(path.begin(), path.end()));
    }
    std::string name = VersionName(std::chrono::system_clock::now());
    if (!versions.empty() && name <= std::filesystem::path(versions.front().file).filename().string())
        name = VersionName(std::chrono::system_clock::now() + std::chrono::nanoseconds(1));
    // The texture's modification time stays with its bytes: the version is
    // dated by when it was made, not by when it was replaced.
    WriteNewFile(folder, name, current, &st.st_mtim);
    if (pruning == Pruning::Now)
        PruneFolders({folder});
}

void TextureHistory::Prune(const std::vector<std::string>& textures) const
{
    std::vector<std::string> folders;
    for (const std::string& texture : textures)
        folders.push_back(TextureFolder(texture));
    PruneFolders(folders);
}

void TextureHistory::PruneFolders(const std::vector<std::string>& textureFolders) const
{
    // These textures' oldest versions past the count.
    std::set<std::string> newest;
    for (const std::string& textureFolder : textureFolders) {
        std::vector<std::string> own;
        for (const std::string& name : Names(textureFolder))
            if (IsVersionName(name))
                own.push_back(name);
        if (!own.empty())
            newest.insert(textureFolder + "/" + own.back());
        while (own.size() > std::max<std::size_t>(limits_.versionsPerTexture, 1)) {
            ::unlink((textureFolder + "/" + own.front()).c_str());
            own.erase(own.begin());
        }
    }

    // Then the oldest of all textures' versions past the size; the copies
    // just kept stay whatever their size.
    std::vector<std::pair<std::string, Kept>> all;  // by name, which is time
    std::uint64_t total = 0;
    for (const std::string& sub : Names(folder_)) {
        const std::string folder = folder_ + "/" + sub;
        for (const std::string& name : Names(folder))
            if (IsVersionName(name)) {
                const Kept kept{folder + "/" + name, FileSize(folder + "/" + name)};
                total += kept.size;
                all.emplace_back(name, kept);
            }
    }
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, kept] : all) {
        if (total <= limits_.totalBytes)
            break;
        if (newest.contains(kept.file))
            continue;
        if (::unlink(kept.file.c_str()) == 0)
            total -= kept.size;
    }
}

void TextureHistory::Replace(const std::string& texture, const Bytes& bytes, bool keep) const
{
    if (keep)
        KeepCurrent(texture, &bytes);
    ReplaceFile(texture, bytes);
}

void TextureHistory::Restore(const std::string& texture, const TextureVersion& version) const
{
    Replace(texture, ReadWholeFile(version.file));
}

}  // namespace pelvane

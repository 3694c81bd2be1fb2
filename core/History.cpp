#include "core/History.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FailureCode.h"
#include "core/FileHandle.h"
#include "core/FileReading.h"
#include "core/Names.h"
#include "core/ReplaceFile.h"
#include "core/Text.h"

namespace pelvane {

namespace {

// The file in each texture's folder that names the texture.
constexpr const char* NameFile = "texture";
// A version's length and checksum are kept in the file of its name and this.
constexpr const char* CheckSuffix = ".sum";
// A file on its way into a texture's folder is named this and a number.
constexpr const char* PartialPrefix = ".new-";
// A texture's lock is the file of its folder's name and this.
constexpr const char* LockSuffix = ".lock";

// The texture's absolute path without "." and ".." steps: the name its
// history is kept under, however the texture was named.
std::string NormalAbsolutePath(const std::string& path)
{
    return std::filesystem::absolute(path).lexically_normal().string();
}

// FNV-1a: a short, stable fingerprint of the texture's whole path, so that
// two textures of one name in two aircraft never share a folder, and the
// checksum of a version's bytes.
template <class Characters> std::uint64_t Fingerprint(const Characters& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string Hex(std::uint64_t number)
{
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(number));
    return hex;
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

// Only a regular file is a version: a pipe or a link of a version's name
// holds nothing that was kept.
bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What a version's check file holds: "65536 fnv1a64 0123456789abcdef".
std::string CheckText(const Bytes& bytes)
{
    return std::to_string(bytes.size()) + " fnv1a64 " + Hex(Fingerprint(bytes)) + "\n";
}

// Checks the version's bytes, read from its file unless `read` gives them,
// against its check file, and says so in `version`. A version without a
// check file was kept before versions had one.
void CheckVersion(TextureVersion& version, const Bytes* read = nullptr)
{
    const auto damaged = [&version](std::string why) {
        version.check = TextureVersion::Check::Damaged;
        version.damage = std::move(why);
    };
    Bytes text;
    try {
        text = ReadRegularFile(version.file + CheckSuffix, true);
    } catch (const FailureCode& failure) {
        version.check = TextureVersion::Check::Unchecked;
        if (failure.Number != ENOENT)
            damaged("its length and checksum cannot be read: " + failure.Description);
        return;
    }
    unsigned long long length = 0, checksum = 0;
    const std::string kept(text.begin(), text.end());
    if (std::sscanf(kept.c_str(), "%llu fnv1a64 %16llx", &length, &checksum) != 2
        || kept != std::to_string(length) + " fnv1a64 " + Hex(checksum) + "\n")
        return damaged("the file of its length and checksum is damaged");
    const auto lengthDamage = [&](std::uint64_t size) {
        damaged(size < length ? "cut short: " + Grouped(size) + " of " + Grouped(length) + " bytes"
                              : Grouped(size) + " bytes where " + Grouped(length) + " were kept");
    };
    // The length first: a version cut short is said as such without
    // reading it.
    if (!read && version.size != length)
        return lengthDamage(version.size);
    Bytes bytes;
    if (!read) {
        try {
            bytes = ReadRegularFile(version.file, true);
        } catch (const FailureCode& failure) {
            return damaged("it cannot be read: " + failure.Description);
        }
        read = &bytes;
    }
    if (read->size() != length)
        return lengthDamage(read->size());
    if (Fingerprint(*read) != checksum)
        return damaged("its bytes are not those kept");
    version.check = TextureVersion::Check::Whole;
    version.damage.clear();
}

// A file of the user's own, removed; anything else stays.
void RemoveOwnFile(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
        ::unlink(path.c_str());
}

// Removes a version and then its check file: a check file without its
// version is a leftover, removed in turn (RemoveLeftovers).
bool RemoveVersion(const std::string& file)
{
    if (::unlink(file.c_str()) != 0)
        return false;
    ::unlink((file + CheckSuffix).c_str());
    return true;
}

// What a writer killed part way left in a texture's folder: a copy cut
// short, and a check file whose version never took its name. Called under
// the texture's lock, which every writer of its folder holds, so that none
// of them is still being written.
void RemoveLeftovers(const std::string& textureFolder)
{
    const std::size_t prefix = std::char_traits<char>::length(PartialPrefix);
    const std::size_t suffix = std::char_traits<char>::length(CheckSuffix);
    const std::vector<std::string> names = Names(textureFolder);
    for (const std::string& name : names) {
        const bool partial = name.size() > prefix && name.compare(0, prefix, PartialPrefix) == 0
                             && name.find_first_not_of("0123456789", prefix) == std::string::npos;
        const bool lostCheck = name.size() > suffix && name.compare(name.size() - suffix, suffix, CheckSuffix) == 0
                               && IsVersionName(name.substr(0, name.size() - suffix))
                               && !std::binary_search(names.begin(), names.end(), name.substr(0, name.size() - suffix));
        if (partial || lostCheck)
            RemoveOwnFile(textureFolder + "/" + name);
    }
}

// The texture locks this process holds, by lock file, and the thread that
// holds each: flock's locks belong to open files, so the same thread
// opening its own lock again would wait for itself.
struct HeldLock {
    std::thread::id owner;
    int descriptor;
    std::size_t depth;  // how many TextureLocks hold it
};
std::mutex heldMutex;
std::map<std::string, HeldLock> held;

// Takes the lock of the lock file for this thread once more, if it holds
// it already.
bool TakeAgain(const std::string& file)
{
    const std::lock_guard<std::mutex> guard(heldMutex);
    const auto found = held.find(file);
    if (found == held.end() || found->second.owner != std::this_thread::get_id())
        return false;
    ++found->second.depth;
    return true;
}

// flock's exclusive lock of the open file, waiting as long as it takes;
// `waiting` is called once a second has gone by, unless `told` says it
// was already. False where the file system has no locks.
bool Flock(int descriptor, const std::function<void()>& waiting, bool& told)
{
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno != EWOULDBLOCK && errno != EINTR)
        return false;
    // Looked at again and again for the first second, so that the wait
    // can be said once it is long enough to be noticed.
    const auto start = std::chrono::steady_clock::now();
    auto pause = std::chrono::milliseconds(1);
    while (!told && std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
    }
    if (!told) {
        told = true;
        waiting();
    }
    while (::flock(descriptor, LOCK_EX) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

// The lock file, opened and locked: its descriptor, or -1 where it cannot
// be. Its holder removes it as it lets it go, so a lock taken on a file
// that has lost its name meanwhile is taken again on the file there now.
int TakeLockFile(const std::string& file, const std::function<void()>& waiting)
{
    bool told = false;
    for (;;) {
        const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0)
            return -1;
        if (!Flock(descriptor, waiting, told)) {
            ::close(descriptor);
            return -1;
        }
        struct stat locked {}, named {};
        if (::fstat(descriptor, &locked) == 0 && ::lstat(file.c_str(), &named) == 0
            && locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
            return descriptor;
        ::close(descriptor);
    }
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
// version or a whole one. `flushFolder` false leaves the folder to be
// flushed with the next file's name; `modified`, when given, becomes its
// modification time.
void WriteNewFile(const std::string& folder, const std::string& name, const Bytes& bytes, bool flushFolder = true,
                  const timespec* modified = nullptr)
{
    const std::string action = "Cannot keep a copy in";
    std::string partial = folder + "/" + PartialPrefix + std::to_string(std::random_device{}());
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
        if (flushFolder)
            SyncFolder(folder);
    } catch (...) {
        ::unlink(partial.c_str());
        throw;
    }
}

// Writes a version: its length and checksum first, so that a version
// without them is one kept before versions had them. `modified` as for
// WriteNewFile.
void WriteVersion(const std::string& folder, const std::string& name, const Bytes& bytes,
                  const timespec* modified = nullptr)
{
    const std::string check = CheckText(bytes);
    WriteNewFile(folder, name + CheckSuffix, Bytes(check.begin(), check.end()), false);
    try {
        WriteNewFile(folder, name, bytes, true, modified);
    } catch (...) {
        ::unlink((folder + "/" + name + CheckSuffix).c_str());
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

TextureLocks::~TextureLocks()
{
    Release();
}

TextureLocks::TextureLocks(TextureLocks&& other) noexcept : files_(std::exchange(other.files_, {})) {}

TextureLocks& TextureLocks::operator=(TextureLocks&& other) noexcept
{
    if (this != &other) {
        Release();
        files_ = std::exchange(other.files_, {});
    }
    return *this;
}

void TextureLocks::Release()
{
    const std::lock_guard<std::mutex> guard(heldMutex);
    for (auto file = files_.rbegin(); file != files_.rend(); ++file) {
        const auto found = held.find(*file);
        if (found == held.end() || --found->second.depth != 0)
            continue;
        // Unnamed before it is let go: a writer waiting on it then takes
        // the lock of the file made anew.
        ::unlink(file->c_str());
        ::close(found->second.descriptor);
        held.erase(found);
    }
    files_.clear();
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
    return folder_ + "/" + ReadablePart(path) + "-" + Hex(Fingerprint(path));
}

TextureLocks TextureHistory::Lock(const std::vector<std::string>& textures) const
{
    TextureLocks locks;
    if (folder_.empty())
        return locks;
    try {
        MakeFolder(folder_);
    } catch (const FailureCode&) {
        return locks;
    }
    // By the lock file's name: the one order every writer takes them in.
    std::map<std::string, const std::string*> ordered;
    for (const std::string& texture : textures)
        ordered.emplace(TextureFolder(texture) + LockSuffix, &texture);
    for (const auto& [file, texture] : ordered) {
        if (TakeAgain(file)) {
            locks.files_.push_back(file);
            continue;
        }
        const int descriptor = TakeLockFile(file, [this, texture = texture] {
            if (waitNotice_)
                waitNotice_(*texture);
        });
        if (descriptor < 0)
            continue;
        {
            const std::lock_guard<std::mutex> guard(heldMutex);
            held[file] = {std::this_thread::get_id(), descriptor, 1};
        }
        locks.files_.push_back(file);
        RemoveLeftovers(file.substr(0, file.size() - std::char_traits<char>::length(LockSuffix)));
    }
    return locks;
}

namespace {

// The versions in a texture's folder, newest first, numbered, not checked.
std::vector<TextureVersion> ListedVersions(const std::string& folder)
{
    std::vector<TextureVersion> versions;
    for (const std::string& name : Names(folder))
        if (IsVersionName(name) && IsRegularFile(folder + "/" + name)) {
            versions.push_back(VersionFile(folder, name));
            versions.back().number = versions.size();
        }
    std::reverse(versions.begin(), versions.end());
    return versions;
}

}  // namespace

std::vector<TextureVersion> TextureHistory::Versions(const std::string& texture) const
{
    std::vector<TextureVersion> versions = ListedVersions(TextureFolder(texture));
    for (TextureVersion& version : versions)
        CheckVersion(version);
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
    const TextureLocks locked = Lock({texture});
    const Bytes current = ReadWholeFile(texture);
    if (replacement && *replacement == current)
        return;

    // Listed without checking each: only the newest is compared, and a
    // save must not read every version kept of a large texture.
    const std::vector<TextureVersion> versions = ListedVersions(TextureFolder(texture));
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
    WriteVersion(folder, name, current, &st.st_mtim);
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
            RemoveVersion(textureFolder + "/" + own.front());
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
        if (RemoveVersion(kept.file))
            total -= kept.size;
    }
}

void TextureHistory::Replace(const std::string& texture, const Bytes& bytes, bool keep) const
{
    const TextureLocks locked = Lock({texture});
    if (keep)
        KeepCurrent(texture, &bytes);
    ReplaceFile(texture, bytes);
}

Bytes TextureHistory::ReadVersion(const TextureVersion& version) const
{
    Bytes bytes = ReadRegularFile(version.file, true);
    TextureVersion checked = version;
    CheckVersion(checked, &bytes);
    if (checked.check == TextureVersion::Check::Damaged)
        throw Refusal("The version of " + version.time + " is damaged (" + checked.damage + "); nothing was restored");
    return bytes;
}

void TextureHistory::Restore(const std::string& texture, const TextureVersion& version) const
{
    const TextureLocks locked = Lock({texture});
    Replace(texture, ReadVersion(version));
}

}  // namespace pelvane

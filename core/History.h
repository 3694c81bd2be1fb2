// The history of textures: before a texture is replaced, its old bytes are
// kept, so that every replaced texture can be brought back. The history
// lives under $XDG_STATE_HOME/pelvane/history: a folder for each texture,
// named from its whole path, holding a version file for each replacement,
// named by its time, with its length and checksum in a file beside it, and
// a file `texture` that names the texture. One texture is kept and replaced
// by one writer at a time, in this process or another: the copy and the
// replacement happen under the texture's lock, so that every version
// written is either the texture or in the history.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Bytes.h"

namespace pelvane {

// How much the history keeps: the oldest versions go first.
struct HistoryLimits {
    std::size_t versionsPerTexture = 20;
    std::uint64_t totalBytes = std::uint64_t(200) << 20;
};

// The history folder from the values of XDG_STATE_HOME and HOME (nullptr
// where unset): $XDG_STATE_HOME/pelvane/history, or
// ~/.local/state/pelvane/history; empty when neither is an absolute path.
std::string HistoryFolderFrom(const char* stateHome, const char* home);

struct TextureVersion {
    std::string file;         // the version file's whole path
    std::string time;         // when it was kept, local time: "2026-12-14 04:15:30"
    // When these bytes became the texture, local time as `time`: the
    // texture's modification time, which the version file keeps (a version
    // kept before it did gives when it was kept).
    std::string made;
    std::uint64_t size = 0;   // its bytes
    // 1 for the oldest version kept, counting up to the newest: a version
    // keeps its number while newer ones are kept, until older ones are
    // pruned.
    std::size_t number = 0;

    // Its bytes against the length and checksum kept with it: a version
    // kept before versions had them is Unchecked, and still restored.
    enum class Check { Whole, Unchecked, Damaged };
    Check check = Check::Unchecked;
    std::string damage = {};  // why it is Damaged: "cut short: 1,000 of 65,536 bytes"
};

// The locks of textures being kept and replaced, released when this goes.
// While a texture's lock is held no other writer, in this process or
// another, keeps a copy of it or replaces it. A thread that holds a lock
// may ask for it again (KeepCurrent within Replace); it is held until the
// outermost goes. Never held across a question to the user: a nested event
// loop could start another replacement of the texture on the same thread.
class TextureLocks {
public:
    TextureLocks() = default;
    ~TextureLocks();
    TextureLocks(TextureLocks&& other) noexcept;
    TextureLocks& operator=(TextureLocks&& other) noexcept;
    TextureLocks(const TextureLocks&) = delete;
    TextureLocks& operator=(const TextureLocks&) = delete;

private:
    friend class TextureHistory;
    void Release();
    std::vector<std::string> files_;  // the lock files held, in the order taken
};

// The texture at `path` as it is now, dated and sized as a version is
// (`file` the path; no `time` kept, `number` 0). Throws FailureCode when
// there is no such file (ENOENT) or it cannot be looked at; a folder is
// refused (EISDIR).
TextureVersion TextureNow(const std::string& path);

class TextureHistory {
public:
    // `folder` is the history folder (HistoryFolderFrom); it and the
    // folders below it are made when the first version is kept, for the
    // user alone (0700), and every version file is the user's alone (0600).
    explicit TextureHistory(std::string folder, HistoryLimits limits = {});

    const std::string& Folder() const { return folder_; }

    // Told, with the texture's name as given, when a writer has waited a
    // second for another one's lock on it; it goes on waiting. Called on
    // the waiting thread, perhaps holding the locks of a batch's earlier
    // textures: it must neither ask the user nor replace a texture.
    using WaitNotice = std::function<void(const std::string& texture)>;
    void SetWaitNotice(WaitNotice notice) { waitNotice_ = std::move(notice); }

    // Takes the textures' locks, waiting for other writers, always in one
    // order, whatever order they are named in, so that two batches of the
    // same textures cannot wait for each other. A lock is a file beside
    // the texture's folder in the history folder; where none can be made
    // (no history folder, one that cannot be written) the texture goes
    // without, as no copy of it can be kept either. Taking a texture's lock
    // removes what a killed writer left in its folder (TextureFolder).
    TextureLocks Lock(const std::vector<std::string>& textures) const;

    // When the oldest versions past the limits go: at once, or once a batch
    // of textures whose copies were all kept first has been replaced
    // (Prune). A copy kept for a batch's first texture must not go to make
    // room for the next one's before its own texture is replaced.
    enum class Pruning { Now, AfterTheBatch };

    // Keeps the bytes the texture at `texture` holds now, before it is
    // replaced: written and flushed to the disk before this returns, with
    // the texture's modification time (when the bytes were made), its
    // length and checksum. Under the texture's lock: a caller that
    // replaces the texture afterwards holds the lock across both. A
    // texture that does not exist yet, that is no regular file, whose bytes
    // are those of its newest version already, or that holds `replacement`
    // already (the same bytes saved again), keeps nothing. Then the oldest
    // versions go, past the limits, as `pruning` says. Throws FailureCode
    // when no copy can be kept (a full disk, a history folder that cannot
    // be written): the texture must then not be replaced without asking.
    void KeepCurrent(const std::string& texture, const Bytes* replacement = nullptr,
                     Pruning pruning = Pruning::Now) const;
    // The oldest versions past the limits go, but never the newest of each
    // of `textures`: those of a batch kept with Pruning::AfterTheBatch, once
    // the batch has been replaced.
    void Prune(const std::vector<std::string>& textures) const;

    // The versions kept of the texture, newest first (numbered down to 1),
    // each checked: only regular files are versions.
    std::vector<TextureVersion> Versions(const std::string& texture) const;

    // The version's bytes, checked again as they are read. Throws
    // FailureCode for a version that is damaged (saying why) or that is no
    // longer a regular file: such bytes are never put back.
    Bytes ReadVersion(const TextureVersion& version) const;

    // Puts the version's bytes back as the texture (ReadVersion), keeping
    // the bytes the texture holds now first, as every replacement does.
    void Restore(const std::string& texture, const TextureVersion& version) const;

    // Replaces the texture with `bytes` as ReplaceFile does, keeping its
    // old bytes first, under the texture's lock. `keep` false replaces
    // without keeping a copy (the user said so).
    void Replace(const std::string& texture, const Bytes& bytes, bool keep = true) const;

    // The folder that holds the texture's versions.
    std::string TextureFolder(const std::string& texture) const;

private:
    // Prune's work, for the textures' folders.
    void PruneFolders(const std::vector<std::string>& textureFolders) const;

    std::string folder_;
    HistoryLimits limits_;
    WaitNotice waitNotice_;
};

}  // namespace pelvane

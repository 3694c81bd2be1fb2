// The history of textures: before a texture is replaced, its old bytes are
// kept, so that every replaced texture can be brought back. The history
// lives under $XDG_STATE_HOME/pelvane/history: a folder for each texture,
// named from its whole path, holding a version file for each replacement,
// named by its time, and a file `texture` that names the texture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

    // When the oldest versions past the limits go: at once, or once a batch
    // of textures whose copies were all kept first has been replaced
    // (Prune). A copy kept for a batch's first texture must not go to make
    // room for the next one's before its own texture is replaced.
    enum class Pruning { Now, AfterTheBatch };

    // Keeps the bytes the texture at `texture` holds now, before it is
    // replaced: written and flushed to the disk before this returns, with
    // the texture's modification time, when the bytes were made. A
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

    // The versions kept of the texture, newest first (numbered down to 1).
    std::vector<TextureVersion> Versions(const std::string& texture) const;

    // Puts the version's bytes back as the texture, keeping the bytes the
    // texture holds now first, as every replacement does.
    void Restore(const std::string& texture, const TextureVersion& version) const;

    // Replaces the texture with `bytes` as ReplaceFile does, keeping its
    // old bytes first. `keep` false replaces without keeping a copy (the
    // user said so).
    void Replace(const std::string& texture, const Bytes& bytes, bool keep = true) const;

    // The folder that holds the texture's versions.
    std::string TextureFolder(const std::string& texture) const;

private:
    // Prune's work, for the textures' folders.
    void PruneFolders(const std::vector<std::string>& textureFolders) const;

    std::string folder_;
    HistoryLimits limits_;
};

}  // namespace pelvane

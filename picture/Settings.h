// The program's one settings file, pelvane.ini: what the windows keep
// between runs (the main window's dialogs, recent files and paint program,
// the texture view's place, size and zoom), and how much the history of
// textures keeps, which pelvane-convert reads too, and the header template
// chosen in the main window. Everything reads and writes it through this
// one owner.
#pragma once

#include <memory>
#include <string>

#include <QSettings>
#include <QTemporaryDir>
#include <QString>

#include "core/History.h"

namespace pelvane {

class SettingsFile {
public:
    // The INI file at `path`, made when something is first kept.
    explicit SettingsFile(QString path) : path_(std::move(path)) {}

    // Settings files are small: a larger one is no settings file of ours.
    static constexpr qint64 SizeLimit = qint64(1) << 20;

    const QString& Path() const { return path_; }
    // The file opened for reading and writing, within `group` when given.
    // A file that will not do (see Problem) is neither read nor written:
    // what is kept goes to a stand-in of this run's own.
    std::unique_ptr<QSettings> Open(const QString& group = {}) const;
    // Why the file is ignored (and, for one too large, how to have it read
    // again), or nothing: only a regular file (or none)
    // of at most SizeLimit bytes is read, never a pipe, a device or a
    // folder, which could hang the program or fill its memory.
    QString Problem() const;

private:
    QString path_;
    // The stand-in's folder, made when first needed.
    mutable std::shared_ptr<QTemporaryDir> standIn_;
};

// pelvane/pelvane.ini in the user's config folder ($XDG_CONFIG_HOME, or
// ~/.config).
QString PreferencesFile();

// How much the history of textures keeps, from the settings' [History]
// group: VersionsPerTexture (20 by default) and MegaBytes (200). A value
// that is no whole number above 0 counts as unset.
HistoryLimits HistoryLimitsFrom(const SettingsFile& settings);

}  // namespace pelvane

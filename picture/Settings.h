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
#include <QString>

#include "core/History.h"

namespace pelvane {

class SettingsFile {
public:
    // The INI file at `path`, made when something is first kept.
    explicit SettingsFile(QString path) : path_(std::move(path)) {}

    const QString& Path() const { return path_; }
    // The file opened for reading and writing, within `group` when given.
    std::unique_ptr<QSettings> Open(const QString& group = {}) const;

private:
    QString path_;
};

// pelvane/pelvane.ini in the user's config folder ($XDG_CONFIG_HOME, or
// ~/.config).
QString PreferencesFile();

// How much the history of textures keeps, from the settings' [History]
// group: VersionsPerTexture (20 by default) and MegaBytes (200). A value
// that is no whole number above 0 counts as unset.
HistoryLimits HistoryLimitsFrom(const SettingsFile& settings);

// The header template chosen in Tools, Header Template… (or at a start
// without any), kept as [Template] Chosen=: its whole path, or empty when
// none is chosen and the usual lookup's is used.
std::string ChosenTemplate(const SettingsFile& settings);
// Keeps `place` as the chosen template; empty forgets the choice.
void KeepChosenTemplate(const SettingsFile& settings, const std::string& place);

}  // namespace pelvane

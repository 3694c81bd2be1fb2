// pelvane-convert's command line, as a function that tests can call: the
// conversions of Open Texture with Save as BMP, and of Open BMP with Save as
// Texture, for many files at once.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "picture/Settings.h"

namespace pelvane::convert {

// Runs pelvane-convert with `args` (the words after the program's name).
// Without --template the header template is looked for as the program
// looks for it at start: in `startFolder`, then in the data folders.
// Before a texture is replaced its old bytes are kept in `historyFolder`
// (HistoryFolderFrom), as far as the history's limits in `settings` allow;
// only to-texture, history and restore read that file. Gives the exit
// status: 0 every file converted, 1 any failed, 2 a usage error.
int RunConvertCommand(const std::vector<std::string>& args, const std::string& startFolder,
                      const DataFolders& folders, const std::string& historyFolder, std::ostream& out,
                      std::ostream& err, const SettingsFile& settings);

}  // namespace pelvane::convert

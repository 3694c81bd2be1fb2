// The run's shared record, and the start-up that fills it.
#pragma once

#include <string>

#include "core/DataFolders.h"
#include "core/HeaderTemplate.h"
#include "core/History.h"

namespace pelvane {

// One for the whole run, made by main and handed to whoever needs it.
struct AppState {
    // Read and parsed at start; Tools, Header Template… may put another in
    // its place for the rest of the run.
    pelvane::HeaderTemplate HeaderTemplate;
    // Where the usual lookup looks for the template (TemplatePlaces): the
    // folder the program started in, and the data folders.
    std::string StartFolder;
    DataFolders Folders;
    // Where the scratch file is made (see ScratchFolderFrom), with no name of
    // its own (see ScratchRoundTrip): never the start folder, which may be
    // read-only or shared with other users.
    std::string ScratchFolder = "/tmp";
    // Where a texture's old bytes are kept before it is replaced
    // (HistoryFolderFrom); empty where no history can be kept.
    std::string HistoryFolder;
    pelvane::HistoryLimits HistoryLimits;  // from the settings file
};

// The run's history of textures.
inline TextureHistory TextureHistoryOf(const AppState& state)
{
    return TextureHistory(state.HistoryFolder, state.HistoryLimits);
}

// The process's current folder. Throws FailureCode when it has none.
std::string CurrentFolder();

// Keeps `startFolder` and `folders`, then fills HeaderTemplate from the
// first template found (FindHeaderTemplate) among their places.
void StartUp(AppState& state, const std::string& startFolder, const DataFolders& folders = {});

// The folder for the run's scratch files, from the values of
// XDG_RUNTIME_DIR and TMPDIR (nullptr where unset): the user's runtime
// folder where it is one the user may write, else the system's temporary
// folder.
std::string ScratchFolderFrom(const char* runtimeDir, const char* tmpDir);

}  // namespace pelvane

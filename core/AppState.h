// The program's shared record and the constants around it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/Bytes.h"
#include "core/History.h"
#include "core/HeaderTemplate.h"

namespace pelvane {

// Length of the header template: the 14-byte file header, the 40-byte
// information header and 256 palette entries of 4 bytes each.
inline constexpr std::size_t HeaderSize = 1078;
inline constexpr std::string_view TemplateName = "header2";
inline constexpr std::string_view ScratchName = "~temp.bmp";

// The user's and the system's data folders, as freedesktop.org's XDG base
// directory rules name them.
struct DataFolders {
    std::string dataHome;               // $XDG_DATA_HOME, or ~/.local/share
    std::vector<std::string> dataDirs;  // $XDG_DATA_DIRS, or /usr/local/share and /usr/share
};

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

// The data folders from the values of XDG_DATA_HOME, XDG_DATA_DIRS and HOME
// (nullptr where unset). Relative folders are ignored, as those rules say.
DataFolders DataFoldersFrom(const char* dataHome, const char* dataDirs, const char* home);

// Where the header template is looked for, in order: TemplateName in the
// start folder, then pelvane/TemplateName in the user's data folder and in
// each of the system's.
std::vector<std::string> TemplatePlaces(const std::string& startFolder, const DataFolders& folders);
// The header template from the first of the places that holds one, its
// first HeaderSize bytes, read as StartUp reads it. Throws FailureCode when
// none does (NoTemplateAt, naming every place), or when the first one
// there is no regular file or is shorter than HeaderSize
// (UnusableTemplate). A template with a Problem() is given all the same.
HeaderTemplate FindHeaderTemplate(const std::vector<std::string>& places);

// Keeps `startFolder` and `folders`, then fills HeaderTemplate from the
// first template found (FindHeaderTemplate) among their places.
void StartUp(AppState& state, const std::string& startFolder, const DataFolders& folders = {});

// The folder for the run's scratch files, from the values of
// XDG_RUNTIME_DIR and TMPDIR (nullptr where unset): the user's runtime
// folder where it is one the user may write, else the system's temporary
// folder.
std::string ScratchFolderFrom(const char* runtimeDir, const char* tmpDir);

}  // namespace pelvane

// The program's shared record and the constants around it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/Bytes.h"

namespace pelvane {

// Length of the header template: the 14-byte file header, the 40-byte
// information header and 256 palette entries of 4 bytes each.
inline constexpr std::size_t HeaderSize = 1078;
inline constexpr std::string_view TemplateName = "header2";
inline constexpr std::string_view ScratchName = "~temp.bmp";

// One for the whole run, made by main and handed to whoever needs it.
struct AppState {
    Bytes ImageBuffer;         // the current image, normally a whole bitmap file
    Bytes HeaderTemplate;      // HeaderSize bytes, read once at start
    std::string SourcePath;    // last name from an Open command's dialog
    std::string TargetPath;    // last name from a Save command's dialog
    std::string AircraftBase;  // an aircraft's texture path without extension
    std::string WorkFolder;    // the start folder followed by "/"
};

// The process's current folder. Throws FailureCode when it has none.
std::string CurrentFolder();

// Fills WorkFolder from `startFolder` and HeaderTemplate from the template
// file there. Throws FailureCode when the template is missing, is no
// regular file, or is shorter than HeaderSize.
void StartUp(AppState& state, const std::string& startFolder);

// The scratch file's path: the work folder followed by ScratchName.
std::string ScratchPath(const AppState& state);

}  // namespace pelvane

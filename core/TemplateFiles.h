// The header template's files: where the usual lookup looks for one, the
// template it finds, and the user's own, which every folder finds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/Bytes.h"
#include "core/DataFolders.h"
#include "core/HeaderTemplate.h"

namespace pelvane {

inline constexpr std::string_view TemplateName = "header2";

// Where the header template is looked for, in order: TemplateName in the
// start folder, then pelvane/TemplateName in the user's data folder and in
// each of the system's.
std::vector<std::string> TemplatePlaces(const std::string& startFolder, const DataFolders& folders);
// The header template from the first of the places that holds one, its
// first HeaderSize bytes. Throws FailureCode when none does (NoTemplateAt,
// naming every place), or when the first one there is no regular file or
// is shorter than HeaderSize (UnusableTemplate). A template with a
// Problem() is given all the same.
HeaderTemplate FindHeaderTemplate(const std::vector<std::string>& places);
// The template at `place`, which the user named (a file chosen in the
// window, --template, pelvane-header's TEMPLATE), read as the lookup reads
// one, and refused unless it is the well-formed header of an 8-bit bitmap:
// throws FailureCode saying why (UnusableTemplate's wording; "there is no
// such file" for one not there, which no way of making a template mends).
HeaderTemplate UsableTemplateAt(const std::string& place);

// Where a template is installed for the user: pelvane/header2 in the
// user's data folder, which the lookup at start reads from any folder;
// empty when there is no such folder.
std::string InstalledTemplatePlace(const DataFolders& folders);
// Writes `header` there, making the folder first, and gives its place.
// Throws FailureCode when there is no user's data folder, or the folder
// cannot be made ("cannot make the folder "F": why"), or the file cannot
// be written.
std::string InstallTemplate(const DataFolders& folders, const Bytes& header);

}  // namespace pelvane

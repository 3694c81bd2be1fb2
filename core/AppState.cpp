/*
 * Start-up helpers for the run's record: the process's current folder, filling the start folder,
 * data folders and header template, and choosing a folder for scratch files.
 */
#include "core/AppState.h"

#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "core/FailureCode.h"
#include "core/Names.h"
#include "core/TemplateFiles.h"

namespace pelvane {

std::string CurrentFolder()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    // The errno value from the failed lookup travels in the FailureCode.
    if (error)
        throw FailureCode(error.value(), "Cannot find the current folder: " + error.message());
    return folder.string();
}

void StartUp(AppState& state, const std::string& startFolder, const DataFolders& folders)
{
    state.StartFolder = startFolder;
    state.Folders = folders;
    // Looks in the places of the startFolder and folders passed in, the same values just stored.
    state.HeaderTemplate = FindHeaderTemplate(TemplatePlaces(startFolder, folders));
}

namespace {

// A folder the user may make files in.
bool UsableFolder(const char* folder)
{
    struct stat st {};
    // stat follows links, and access also requires search permission, so files can be made inside
    // the folder.
    return IsAbsoluteFolder(folder) && ::stat(folder, &st) == 0 && S_ISDIR(st.st_mode)
           && ::access(folder, W_OK | X_OK) == 0;
}

}  // namespace

std::string ScratchFolderFrom(const char* runtimeDir, const char* tmpDir)
{
    // The runtime folder is tried first; "/tmp" is returned without any check.
    for (const char* folder : {runtimeDir, tmpDir})
        if (UsableFolder(folder))
            return folder;
    return "/tmp";
}

}  // namespace pelvane

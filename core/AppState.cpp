#include "core/AppState.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "core/FailureCode.h"
#include "core/FileReading.h"
#include "core/Names.h"

namespace pelvane {

std::string CurrentFolder()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error)
        throw FailureCode(error.value(), "Cannot find the current folder: " + error.message());
    return folder.string();
}

DataFolders DataFoldersFrom(const char* dataHome, const char* dataDirs, const char* home)
{
    DataFolders folders;
    if (IsAbsoluteFolder(dataHome))
        folders.dataHome = dataHome;
    else if (IsAbsoluteFolder(home))
        folders.dataHome = std::string(home) + "/.local/share";

    const std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
        const std::string folder = dirs.substr(start, colon - start);
        if (IsAbsoluteFolder(folder.c_str()))
            folders.dataDirs.push_back(folder);
        start = colon + 1;
    }
    return folders;
}

std::vector<std::string> TemplatePlaces(const std::string& startFolder, const DataFolders& folders)
{
    const std::string name(TemplateName);
    // Appended whatever the folder's text ends in, so that "/" gives "//".
    std::vector<std::string> places = {startFolder + "/" + name};
    if (!folders.dataHome.empty())
        places.push_back(folders.dataHome + "/pelvane/" + name);
    for (const std::string& folder : folders.dataDirs)
        places.push_back(folder + "/pelvane/" + name);
    return places;
}

HeaderTemplate FindHeaderTemplate(const std::vector<std::string>& places)
{
    for (const std::string& place : places) {
        Bytes header;
        try {
            header = ReadRegularFileStart(place, HeaderSize);
        } catch (const FailureCode& failure) {
            if (failure.Number == ENOENT || failure.Number == ENOTDIR)
                continue;  // not here: look in the next place
            throw;
        }
        if (header.size() < HeaderSize)
            throw UnusableTemplate(place, "it holds " + std::to_string(header.size())
                                              + " bytes; a header template needs " + std::to_string(HeaderSize));
        return HeaderTemplate(std::move(header), place);
    }
    throw NoTemplateAt(places);
}

void StartUp(AppState& state, const std::string& startFolder, const DataFolders& folders)
{
    state.StartFolder = startFolder;
    state.Folders = folders;
    state.HeaderTemplate = FindHeaderTemplate(TemplatePlaces(startFolder, folders));
}

namespace {

// A folder the user may make files in.
bool UsableFolder(const char* folder)
{
    struct stat st {};
    return IsAbsoluteFolder(folder) && ::stat(folder, &st) == 0 && S_ISDIR(st.st_mode)
           && ::access(folder, W_OK | X_OK) == 0;
}

}  // namespace

std::string ScratchFolderFrom(const char* runtimeDir, const char* tmpDir)
{
    for (const char* folder : {runtimeDir, tmpDir})
        if (UsableFolder(folder))
            return folder;
    return "/tmp";
}

}  // namespace pelvane

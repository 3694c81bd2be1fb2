/*
 * Builds the ordered list of places where a header template may lie, returns the first one that
 * exists, and can write a template to the user's own data folder. FindHeaderTemplate walks the
 * places from TemplatePlaces in order, UsableTemplateAt checks a single place, and InstallTemplate
 * writes through ReplaceFile to the place that InstalledTemplatePlace names.
 */
#include "core/TemplateFiles.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/FailureCode.h"
#include "core/FileReading.h"
#include "core/ReplaceFile.h"

namespace pelvane {

// The order is the lookup order: the start folder first, then dataHome, then each of dataDirs as
// given.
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
            // Only HeaderSize bytes are asked for, so a longer file is accepted and only a shorter
            // one is refused below.
            header = ReadRegularFileStart(place, HeaderSize);
        } catch (const FailureCode& failure) {
            // ENOTDIR covers a part of the path that is a file, such as a dataHome that names one.
            if (failure.Number == ENOENT || failure.Number == ENOTDIR)
                continue;  // not here: look in the next place
            throw;
        }
        // A short file that exists ends the search with an error and does not fall through to
        // later places.
        if (header.size() < HeaderSize)
            throw UnusableTemplate(place, "it holds " + std::to_string(header.size())
                                              + " bytes; a header template needs " + std::to_string(HeaderSize));
        return HeaderTemplate(std::move(header), place);
    }
    throw NoTemplateAt(places);
}

HeaderTemplate UsableTemplateAt(const std::string& place)
{
    HeaderTemplate found;
    try {
        found = FindHeaderTemplate({place});
    } catch (const FailureCode& failure) {
        // Not the lookup's wording, which names the ways to make one.
        if (failure.Number == ENOENT)
            throw FailureCode(ENOENT, UnusableTemplate(place, "there is no such file").Description);
        throw;
    }
    // A template that is found but reports a problem is thrown as that problem.
    if (found.Problem())
        throw *found.Problem();
    return found;
}

std::string InstalledTemplatePlace(const DataFolders& folders)
{
    // An empty dataHome gives an empty place, which InstallTemplate turns into an ENOENT failure.
    if (folders.dataHome.empty())
        return {};
    return folders.dataHome + "/pelvane/" + std::string(TemplateName);
}

std::string InstallTemplate(const DataFolders& folders, const Bytes& header)
{
    const std::string place = InstalledTemplatePlace(folders);
    if (place.empty())
        throw FailureCode(ENOENT, "neither XDG_DATA_HOME nor HOME names a folder");
    const std::string folder = std::filesystem::path(place).parent_path().string();
    std::error_code error;
    // With an error_code this does not throw, and a folder that already exists is no error.
    std::filesystem::create_directories(folder, error);
    if (error)
        throw FailureCode(error.value(), "cannot make the folder \"" + folder + "\": " + error.message());
    ReplaceFile(place, header);
    return place;
}

}  // namespace pelvane

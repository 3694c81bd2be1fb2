#include "core/AppState.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/FailureCode.h"
#include "core/Files.h"

namespace pelvane {

std::string CurrentFolder()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error)
        throw FailureCode(error.value(), "Cannot find the current folder: " + error.message());
    return folder.string();
}

void StartUp(AppState& state, const std::string& startFolder)
{
    // Appended whatever the folder's text ends in, so that "/" gives "//".
    state.WorkFolder = startFolder + "/";

    const std::string templatePath = state.WorkFolder + std::string(TemplateName);
    Bytes header = ReadRegularFileStart(templatePath, HeaderSize);
    if (header.size() < HeaderSize)
        throw FailureCode(EINVAL, "\"" + templatePath + "\" holds " + std::to_string(header.size())
                                      + " bytes; a header template needs " + std::to_string(HeaderSize));
    state.HeaderTemplate = std::move(header);
}

std::string ScratchPath(const AppState& state)
{
    return state.WorkFolder + std::string(ScratchName);
}

}  // namespace pelvane

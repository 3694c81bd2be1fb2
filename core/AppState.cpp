#include "AppState.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "Conversions.h"
#include "FailureCode.h"

namespace pelvane {

AppState App;

void StartUp()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error)
        throw FailureCode(error.value(), "Cannot find the current folder: " + error.message());
    // Appended whatever the folder's text ends in, so that "/" gives "//".
    App.WorkFolder = folder.string() + "/";

    const std::string templatePath = App.WorkFolder + std::string(TemplateName);
    Bytes header = ReadFileStart(templatePath, HeaderSize);
    if (header.size() < HeaderSize)
        throw FailureCode(EINVAL, "\"" + templatePath + "\" holds " + std::to_string(header.size())
                                      + " bytes; a header template needs "
                                      + std::to_string(HeaderSize));
    App.HeaderTemplate = std::move(header);
}

}  // namespace pelvane

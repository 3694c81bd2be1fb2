/*
 * Finds the shared module that holds the picture commands, loads it on first use and hands back
 * the commands its entry function returns. ProgramFolder gives the folder of the running
 * executable. Load tries two places under that folder in order and stops at the first file that
 * exists. LoadPictureModule keeps the result, so the search runs once per process.
 */
#include "convert/PictureModule.h"

#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/FailureCode.h"

namespace pelvane::convert {

namespace {

// The folder this program was started from.
std::string ProgramFolder()
{
    std::error_code error;
    // With the error_code overload a failed read gives an empty path, so rfind finds no slash and
    // the folder is "."; "/usr/bin/pelvane-convert" gives "/usr/bin".
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const auto slash = self.rfind('/');
    return slash == std::string::npos ? "." : self.substr(0, slash);
}

const PictureCommands& Load()
{
    const std::string folder = ProgramFolder();
    // The install's module folder comes first, so it wins over a module beside the program when
    // both exist.
    const std::vector<std::string> places = {folder + "/" PELVANE_CONVERT_MODULE_FOLDER "/" PELVANE_CONVERT_MODULE,
                                             folder + "/" PELVANE_CONVERT_MODULE};
    for (const std::string& place : places) {
        std::error_code error;
        if (!std::filesystem::exists(place, error))
            continue;
        // Never closed: Qt keeps its own state until the process ends.
        void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A file that exists but fails to load ends the search; the next place is not tried.
        if (module == nullptr)
            throw FailureCode(ENOEXEC, "cannot load the picture code that to-texture, history and restore need: "
                                           + std::string(::dlerror()));
        using Entry = const PictureCommands* (*)();
        const auto entry = reinterpret_cast<Entry>(::dlsym(module, PictureModuleEntry));
        if (entry == nullptr)
            throw FailureCode(ENOEXEC, "\"" + place + "\" is no picture module of pelvane-convert");
        return *entry();
    }
    // lexically_normal folds ".." into the path shown, so "/opt/p/bin/../lib/m.so" is printed as
    // "/opt/p/lib/m.so".
    throw FailureCode(ENOENT, "cannot find the picture code that to-texture, history and restore need: \""
                                  + std::filesystem::path(places.front()).lexically_normal().string()
                                  + "\" is not there");
}

}  // namespace

const PictureCommands& LoadPictureModule()
{
    // If Load throws, the static is left uninitialised, and the next call searches again.
    static const PictureCommands& commands = Load();
    return commands;
}

}  // namespace pelvane::convert

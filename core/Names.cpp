/*
 * Derives file names by string and path arithmetic alone, without looking at the disk beyond the
 * current folder that AbsolutePath asks for; the functions share no state and may be called in any
 * order.
 */
#include "core/Names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace pelvane {

namespace fs = std::filesystem;

std::string FileName(const std::string& path)
{
    return fs::path(path).filename().string();
}

std::string FolderOf(const std::string& path)
{
    // The last slash splits it: "aircraft/demo.0af" gives "aircraft", while "/demo.0af" has its
    // slash at 0 and gives "/".
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string AbsolutePath(const std::string& path)
{
    // An empty name is returned as it is, not resolved against the current folder.
    if (path.empty())
        return path;
    std::error_code error;
    const fs::path whole = fs::absolute(path, error);
    return error ? path : whole.string();
}

bool IsAbsoluteFolder(const char* folder)
{
    return folder && folder[0] == '/';
}

std::string BitmapNameFor(const std::string& texture)
{
    return texture + ".bmp";
}

std::optional<std::string> TextureNameOf(const std::string& bitmap)
{
    fs::path name = bitmap;
    std::string extension = name.extension().string();
    // The extension is compared lower-cased, so "demo.0af.BMP" gives "demo.0af"; replace_extension
    // then drops only that last extension.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".bmp")
        return std::nullopt;
    return name.replace_extension().string();
}

std::string ProposedTextureName(const std::string& picture)
{
    fs::path less = picture;
    less.replace_extension();
    // With one extension dropped, a name that still has one keeps it: "demo.0af.bmp" gives
    // "demo.0af", while "photo.png" gives "photo" and so "photo.r8".
    return less.has_extension() ? less.string() : less.string() + ".r8";
}

std::string ProposedPaletteName(const std::string& shown, bool isTexture)
{
    if (shown.empty())
        return shown;
    return isTexture ? shown + ".gpl" : fs::path(shown).replace_extension(".gpl").string();
}

std::string SlotSuffix(int slot)
{
    // Slot 3 gives ".3af".
    return "." + std::to_string(slot) + "af";
}

std::string SlotPath(const std::string& base, int slot)
{
    return base + SlotSuffix(slot);
}

std::optional<std::string> AircraftBaseOf(const std::string& anyTexture)
{
    if (anyTexture.size() < 4)
        return std::nullopt;
    return anyTexture.substr(0, anyTexture.size() - 4);
}

}  // namespace pelvane

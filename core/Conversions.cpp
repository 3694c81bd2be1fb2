#include "core/Conversions.h"

#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <string>
#include <utility>

#include "core/AppState.h"
#include "core/Bitmap.h"
#include "core/FailureCode.h"
#include "core/FileReading.h"

namespace pelvane {

Bytes TextureToBitmap(const Bytes& header, const Bytes& texture)
{
    Bytes bitmap;
    bitmap.reserve(header.size() + texture.size());
    bitmap.insert(bitmap.end(), header.begin(), header.end());
    bitmap.insert(bitmap.end(), texture.begin(), texture.end());
    return bitmap;
}

Bytes BitmapToTexture(const Bytes& bitmap)
{
    if (bitmap.size() <= HeaderSize)
        return {};
    return Bytes(bitmap.begin() + HeaderSize, bitmap.end());
}

TextureFile ReadTextureFile(const std::string& path, const HeaderTemplate& headerTemplate)
{
    return TextureFileFrom(ReadWholeFile(path), headerTemplate);
}

TextureFile TextureFileFrom(Bytes file, const HeaderTemplate& headerTemplate)
{
    if (IsWellFormedBitmap(file))
        return {std::move(file), true, {}};
    TextureHeader header = HeaderForTexture(file.size(), headerTemplate);
    return {TextureToBitmap(header.header, file), false, std::move(header.note)};
}

TextureHeader HeaderForTexture(std::size_t size, const HeaderTemplate& headerTemplate)
{
    if (const std::optional<int> side = headerTemplate.OwnSquareSide(size)) {
        const std::string sides = std::to_string(*side) + " \u00D7 " + std::to_string(*side);
        return {headerTemplate.AtSize(*side, *side), "a " + sides + " texture; the header template's palette at that size"};
    }
    return {headerTemplate.Header(), {}};
}

std::optional<TextureToCopy> OpenTextureToCopy(const std::string& path, const HeaderTemplate& headerTemplate,
                                               const FileLimits& limits)
{
    struct stat st {};
    FileHandle file = OpenForReading(path, st);
    if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > limits.readLimit)
        return std::nullopt;
    const auto size = static_cast<std::size_t>(st.st_size);
    // As many bytes as tell a bitmap from a texture (IsWellFormedBitmap
    // needs StartsLikeABitmap); what they are is written as it was read.
    const Bytes first = ReadUpTo(file.Descriptor(), std::min<std::size_t>(size, 2), Deadline(limits.pipeWait), path);
    if (first.size() < std::min<std::size_t>(size, 2) || StartsLikeABitmap(first))
        return std::nullopt;
    TextureHeader header = HeaderForTexture(size, headerTemplate);
    TextureToCopy texture{std::move(file), std::move(header.header), first.size(), size, std::move(header.note)};
    texture.head.insert(texture.head.end(), first.begin(), first.end());
    return texture;
}

}  // namespace pelvane

/*
 * Converts between raw textures and bitmaps by putting a header in front of a texture, or by
 * cutting HeaderSize bytes off a bitmap. TextureFileFrom picks the header: none for a file that is
 * already a well-formed bitmap, the header the template makes for the texture's own square side
 * when it has one, and otherwise the template's own header. TextureToReplace checks a file's kind
 * and length with stat before it reads the file.
 */
#include "core/Conversions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <sys/stat.h>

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
    // This is checked first, so a file that is already a bitmap is shown as its own bytes and
    // never gets a second header in front of it.
    if (IsWellFormedBitmap(file))
        return {std::move(file), true, {}};
    // A texture whose length the template takes as a square of side 128, for example, gets the
    // header made for 128 × 128 in front of it, along with the note.
    if (const std::optional<int> side = headerTemplate.OwnSquareSide(file.size())) {
        const std::string size = std::to_string(*side) + " \u00D7 " + std::to_string(*side);
        return {TextureToBitmap(headerTemplate.AtSize(*side, *side), file), false,
                "a " + size + " texture; the header template's palette at that size"};
    }
    return {TextureToBitmap(headerTemplate.Header(), file), false, {}};
}

std::optional<Bytes> TextureToReplace(const std::string& path, const HeaderTemplate& headerTemplate)
{
    const auto textureLength = [&](std::uint64_t length) {
        return length != 0
               && (length == headerTemplate.TextureLength()
                   || headerTemplate.OwnSquareSide(static_cast<std::size_t>(length)).has_value());
    };
    // Looked at first, so that a file of no use is not even opened.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !textureLength(static_cast<std::uint64_t>(st.st_size)))
        return std::nullopt;
    try {
        // Read only if it is still a regular file once open, and no further
        // than a byte past its length, should something else take its name.
        Bytes texture = ReadRegularFileStart(path, static_cast<std::size_t>(st.st_size) + 1);
        // The read length is checked again, so a file that changed since the stat is judged by the
        // bytes that were read; a file that grew gives st_size + 1 bytes.
        if (textureLength(texture.size()))
            return texture;
    } catch (const FailureCode&) {
        // Unreadable: there is nothing for the rules to look at.
    }
    return std::nullopt;
}

std::optional<LengthMismatch> LengthAgainstTemplate(const Bytes& image, bool isBitmap, const std::string& note,
                                                    const HeaderTemplate& headerTemplate)
{
    if (isBitmap || !note.empty())
        return std::nullopt;
    // With no note and no bitmap, the image is the template's Header() followed by the file, so
    // this difference is the file's own length.
    const std::size_t length = image.size() - headerTemplate.Header().size();
    const std::size_t expected = headerTemplate.TextureLength();
    if (expected == 0 || length == expected)
        return std::nullopt;
    return LengthMismatch{length, expected};
}

}  // namespace pelvane

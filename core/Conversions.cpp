#include "core/Conversions.h"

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

TextureFile ReadTextureFile(const std::string& path, const Bytes& header)
{
    return TextureFileFrom(ReadWholeFile(path), header);
}

TextureFile TextureFileFrom(Bytes file, const Bytes& header)
{
    if (IsWellFormedBitmap(file))
        return {std::move(file), true};
    return {TextureToBitmap(header, file), false};
}

}  // namespace pelvane

#include "core/Conversions.h"

#include <algorithm>

#include "core/AppState.h"
#include "core/Files.h"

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

bool LooksLikeBitmap(const Bytes& bytes)
{
    return bytes.size() >= BitmapSignature.size()
           && std::equal(BitmapSignature.begin(), BitmapSignature.end(), bytes.begin(),
                         [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

TextureFile ReadTextureFile(const std::string& path, const Bytes& header)
{
    Bytes file = ReadWholeFile(path);
    if (LooksLikeBitmap(file))
        return {std::move(file), true};
    return {TextureToBitmap(header, file), false};
}

}  // namespace pelvane

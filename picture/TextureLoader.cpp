#include "picture/TextureLoader.h"

#include <utility>

#include "core/Conversions.h"
#include "picture/Pictures.h"

namespace pelvane {

TextureLoader::TextureLoader(const HeaderTemplate& headerTemplate, const std::string& scratchFolder)
    : headerTemplate_(headerTemplate), scratchFolder_(scratchFolder)
{
}

LoadedFile TextureLoader::Read(const std::string& path) const
{
    TextureFile file = ReadTextureFile(path, headerTemplate_);
    return {path, std::move(file.image), file.isBitmap, {}, std::move(file.note)};
}

void TextureLoader::Decode(LoadedFile& file) const
{
    // A bitmap is the file the user chose and is decoded as it lies; a
    // texture made into one is shown through the scratch file.
    file.picture = file.isBitmap ? DecodePicture(file.image, file.path)
                                 : DecodeThroughScratch(file.image, scratchFolder_, file.path);
}

LoadedFile TextureLoader::Load(const std::string& path) const
{
    LoadedFile file = Read(path);
    Decode(file);
    return file;
}

LoadedFile TextureLoader::FromBytes(const std::string& path, Bytes file) const
{
    TextureFile texture = TextureFileFrom(std::move(file), headerTemplate_);
    LoadedFile loaded{path, std::move(texture.image), texture.isBitmap, {}, std::move(texture.note)};
    loaded.picture = DecodePicture(loaded.image, path);
    return loaded;
}

}  // namespace pelvane

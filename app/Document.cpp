#include "app/Document.h"

#include <utility>

#include "core/Names.h"

namespace pelvane {

Document::Document(std::string path, Kind kind, Bytes image, QImage picture, HeaderTemplate headerTemplate)
    : path_(std::move(path)),
      kind_(kind),
      image_(std::move(image)),
      picture_(std::move(picture)),
      headerTemplate_(std::move(headerTemplate))
{
}

Document Document::FromLoaded(LoadedFile file, const HeaderTemplate& headerTemplate)
{
    Document document(std::move(file.path), file.isBitmap ? Kind::Bitmap : Kind::Texture, std::move(file.image),
                      std::move(file.picture), headerTemplate);
    document.textureAsRead_ = !file.isBitmap;
    return document;
}

std::string Document::ProposedTextureName() const
{
    return kind_ == Kind::Texture ? path_ : pelvane::ProposedTextureName(path_);
}

std::string Document::BitmapName() const
{
    return BitmapNameFor(path_);
}

std::string Document::PaletteName() const
{
    return ProposedPaletteName(path_, kind_ == Kind::Texture);
}

}  // namespace pelvane

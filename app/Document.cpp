/*
 * Builds the document the main window shows, through named makers over a private constructor, and
 * derives the names Save and Export propose from its path and kind. Only FromLoaded marks a
 * texture as read.
 */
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
    // Only set here: a PaintedFor texture stays unmarked, so Save as Texture treats it as a
    // picture.
    document.textureAsRead_ = !file.isBitmap;
    return document;
}

Document Document::OfBitmap(std::string path, Bytes file, QImage picture, const HeaderTemplate& headerTemplate)
{
    return Document(std::move(path), Kind::Bitmap, std::move(file), std::move(picture), headerTemplate);
}

Document Document::PaintedFor(std::string texture, Bytes image, QImage picture, const HeaderTemplate& headerTemplate)
{
    return Document(std::move(texture), Kind::Texture, std::move(image), std::move(picture), headerTemplate);
}

Document Document::WithTemplate(const HeaderTemplate& headerTemplate) const
{
    // A whole copy: kind, bytes, picture and the as-read mark stay; only the template changes.
    Document document = *this;
    document.headerTemplate_ = headerTemplate;
    return document;
}

std::string Document::ProposedTextureName() const
{
    // A texture's path is its own texture name; a bitmap's is derived from its path.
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

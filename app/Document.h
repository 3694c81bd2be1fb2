// The file on show: where it came from, what kind of file it is, its bytes
// (what Save writes) and its decoded picture, and the header template it
// was read with. The main view, the texture view and the status strip all
// show the one document the main window holds.
#pragma once

#include <string>

#include <QImage>

#include "core/Bytes.h"
#include "core/HeaderTemplate.h"
#include "picture/TextureLoader.h"

namespace pelvane {

class Document {
public:
    enum class Kind {
        None,     // nothing is open
        Texture,  // a texture with the header template put in front of it
        Bitmap,   // a picture file taken as itself
    };

    // Nothing open: no bytes, no picture, nothing to save.
    Document() = default;
    // A file as the loader gives it: a bitmap as itself, else a texture.
    // Paths are whole (see AbsolutePath); a picture is null when the bytes
    // cannot be shown.
    static Document FromLoaded(LoadedFile file, const HeaderTemplate& headerTemplate);
    // A picture file taken as itself, its bytes as read.
    static Document OfBitmap(std::string path, Bytes file, QImage picture, const HeaderTemplate& headerTemplate);
    // A picture painted for `texture` and not put back: Save as Texture and
    // a new edit still take it there.
    static Document PaintedFor(std::string texture, Bytes image, QImage picture, const HeaderTemplate& headerTemplate);
    // The same file, read and saved by another template from now on.
    Document WithTemplate(const HeaderTemplate& headerTemplate) const;

    bool IsOpen() const { return kind_ != Kind::None; }
    const std::string& Path() const { return path_; }
    Kind GetKind() const { return kind_; }
    // What Save as BMP writes whole, and Save as Texture from.
    const Bytes& Image() const { return image_; }
    // Null when the bytes cannot be shown.
    const QImage& Picture() const { return picture_; }
    // The header template it was read with, which Save as Texture uses.
    const HeaderTemplate& Template() const { return headerTemplate_; }

    // True only for a texture file as it was read, the template put in
    // front of its bytes: Save as Texture gives those bytes back whatever
    // their length. A picture painted for a texture is no texture as read,
    // and goes by Save as Texture's rules for pictures.
    bool TextureAsRead() const { return textureAsRead_; }

    // What Save as Texture proposes: a texture's own name, else the texture
    // a picture's name gives.
    std::string ProposedTextureName() const;
    // What Save as BMP proposes, and the bitmap a texture is edited as.
    std::string BitmapName() const;
    // What Export Palette proposes; empty when nothing is open.
    std::string PaletteName() const;

private:
    Document(std::string path, Kind kind, Bytes image, QImage picture, HeaderTemplate headerTemplate);

    std::string path_;
    Kind kind_ = Kind::None;
    Bytes image_;
    QImage picture_;
    HeaderTemplate headerTemplate_;
    bool textureAsRead_ = false;
};

}  // namespace pelvane

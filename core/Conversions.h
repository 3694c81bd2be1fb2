// The byte conversions between textures and bitmaps.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/Bytes.h"
#include "core/HeaderTemplate.h"

namespace pelvane {

// The header template followed by the texture, unchanged.
Bytes TextureToBitmap(const Bytes& header, const Bytes& texture);
// The bitmap less its first HeaderSize bytes; empty when it is no longer.
Bytes BitmapToTexture(const Bytes& bitmap);

// A texture file read for showing.
struct TextureFile {
    // The bitmap to show: the header template followed by the file's bytes,
    // or the file's own bytes when it is a well-formed bitmap already (as
    // aircraft packages sometimes ship them).
    // A texture of another square size than the template's (see
    // HeaderTemplate::OwnSquareSide) has the template made for its size in
    // front of it.
    Bytes image;
    bool isBitmap = false;
    // What the user is told of it: "a 128 × 128 texture; the header
    // template's palette at that size", or empty.
    std::string note;
};
// Reads the texture file at `path` and makes the bitmap that shows it.
TextureFile ReadTextureFile(const std::string& path, const HeaderTemplate& headerTemplate);
// The same for a texture file's bytes, read already.
TextureFile TextureFileFrom(Bytes file, const HeaderTemplate& headerTemplate);

// The texture that a save to `path` would replace, for the rules that look
// at it (a square texture of its own size, the numbers of a colour the
// template holds more than once): a regular file as long as a texture of
// the template's size or of a square size of its own
// (HeaderTemplate::OwnSquareSide). None otherwise: nothing there, a file
// of any other length, one that cannot be read, and anything but a regular
// file, which is never opened (a pipe could hang the save).
std::optional<Bytes> TextureToReplace(const std::string& path, const HeaderTemplate& headerTemplate);

// A texture of another length than the header template's, and of no
// square size of its own, shows wrong: its length and the template's, to
// tell the user why. Nothing for a bitmap, a texture that fits, or a
// template that gives no length. The arguments are a TextureFile's (or a
// file loaded as one).
struct LengthMismatch {
    std::size_t length = 0;
    std::size_t expected = 0;
};
std::optional<LengthMismatch> LengthAgainstTemplate(const Bytes& image, bool isBitmap, const std::string& note,
                                                    const HeaderTemplate& headerTemplate);

}  // namespace pelvane

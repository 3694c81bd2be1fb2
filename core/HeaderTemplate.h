// The header template: the 1078 bytes put in front of a texture to make a
// bitmap, parsed once, where it is found, into what every command needs
// of it. Also the one wording of a template that is missing or will not do.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/Bitmap.h"
#include "core/Bytes.h"
#include "core/FailureCode.h"

namespace pelvane {

// Length of the header template: the 14-byte file header, the 40-byte
// information header and 256 palette entries of 4 bytes each.
inline constexpr std::size_t HeaderSize = 1078;

class HeaderTemplate {
public:
    // No template: every question about it gets its problem.
    HeaderTemplate();
    // `header` as read from `place`, the file it came from.
    HeaderTemplate(Bytes header, std::string place);
    // No template, for the reason `why` (NoTemplateAt, say), which becomes
    // its problem: the run goes on without one.
    static HeaderTemplate Missing(FailureCode why);

    // False for a Missing template: there are no bytes to put in front of
    // a texture.
    bool Exists() const { return !header_.empty(); }

    const Bytes& Header() const { return header_; }
    const std::string& Place() const { return place_; }

    // The texture size it describes; 0 when it is no bitmap header.
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The bytes of a texture for it: its rows, each padded to 4 bytes; 0
    // when it is no bitmap header.
    std::size_t TextureLength() const { return textureLength_; }
    // Its 256 colours (entries it does not list are black), as the picture
    // decoder makes them; empty when it is no 8-bit bitmap's header, which
    // has no palette. A template with a palette may still have a problem.
    const std::vector<Colour>& Palette() const { return palette_; }

    // What keeps it from being the well-formed header of an 8-bit bitmap
    // whose pixels follow it at once (UnusableTemplate's wording, naming
    // the place); none when nothing does. A texture behind any other
    // header shows wrong or not at all.
    const std::optional<FailureCode>& Problem() const { return problem_; }

    // The side of the square texture that is `length` bytes long (its rows
    // padded to 4 bytes, as a bitmap's are), from 16 to 2048, when that is
    // not the template's own texture length and the template has no
    // problem; none otherwise. Such a texture is another size than the
    // template's, and is shown and saved at its own size with the
    // template's palette.
    std::optional<int> OwnSquareSide(std::size_t length) const;
    // The template's header made for a texture of `width` x `height`: the
    // same bytes, apart from the sizes (width, height, image size and file
    // size). Only for a template with no problem.
    Bytes AtSize(int width, int height) const;

private:
    Bytes header_;
    std::string place_;
    int width_ = 0, height_ = 0;
    std::size_t textureLength_ = 0;
    std::vector<Colour> palette_;
    std::optional<FailureCode> problem_;
};

// The bytes of one row of a texture `width` pixels wide: a byte a pixel,
// padded with 0 to a multiple of 4, as in the bitmap the texture becomes.
std::size_t TextureRowBytes(int width);
// The bytes of a texture of `width` x `height`: its rows, each padded to 4
// bytes.
std::size_t TextureLengthOf(int width, int height);

// "No header template was found. Looked for "a", "b". To make one, ...":
// no template at any of these places (ENOENT). Past six places, the first
// five are named and the others counted ("and 5995 more places").
FailureCode NoTemplateAt(const std::vector<std::string>& places);
// ""place" cannot be the header template: reason": the file at this place
// is no usable template (EINVAL).
FailureCode UnusableTemplate(const std::string& place, const std::string& reason);

}  // namespace pelvane

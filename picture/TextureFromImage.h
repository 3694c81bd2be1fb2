// What Save as Texture makes of the current image. An image that begins
// with the header template, or that is no picture at all, gives the bytes
// after its first 1078; a picture of the template's size gives its colour
// numbers, kept or matched to the template's palette.
#pragma once

#include <cstddef>
#include <string>

#include "core/Bytes.h"
#include "picture/ColourMatch.h"

namespace pelvane {

struct TextureAssessment {
    enum class Kind {
        AfterHeader,   // the bytes after the first 1078: no question
        SamePalette,   // an 8-bit bitmap with the template's palette: its colour numbers
        OtherPalette,  // an 8-bit bitmap with another palette: keep its numbers, or match colours
        OtherPicture,  // any other picture: match colours only
        WrongSize,     // a picture whose size is not the template's: nothing can be saved
    };
    Kind kind = Kind::AfterHeader;
    int width = 0, height = 0;  // the picture's
    int templateWidth = 0, templateHeight = 0;
};

// Looks at the image against the header template.
TextureAssessment AssessForTexture(const Bytes& image, const Bytes& headerTemplate);

// "This bitmap is 512 × 512 pixels; a texture for this header template
// must be 256 × 256. Nothing was saved."
std::string WrongSizeText(const TextureAssessment& assessment);

// The texture for an assessed image, keeping the colour numbers of an
// 8-bit bitmap (AfterHeader, SamePalette, OtherPalette).
Bytes TextureKeepingNumbers(const Bytes& image, const TextureAssessment& assessment);

struct MatchedTexture {
    Bytes texture;
    // The pixels whose colour the template's palette lacks, which took its
    // nearest entry instead.
    std::size_t changedPixels = 0;
};
// The texture for a picture whose pixels each take the number of the
// template's palette entry of the same colour (see MatchPicture for which
// of two entries of one colour), or of the nearest colour when the palette
// lacks it, dithered or not. Throws FailureCode NotAPicture when the image
// cannot be decoded.
MatchedTexture TextureMatchingColours(const Bytes& image, const Bytes& headerTemplate,
                                      Dithering dithering = Dithering::None);

}  // namespace pelvane

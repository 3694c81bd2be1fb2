// What Save as Texture makes of an image against the header template,
// before any question: whether it is the template and a texture, a
// picture of the template's size (or a whole multiple of it) whose every
// colour the template's palette holds or not, or something that cannot be
// saved, and what the texture is made from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "core/Bitmap.h"
#include "core/Bytes.h"
#include "core/HeaderTemplate.h"
#include "picture/Pictures.h"

namespace pelvane {

struct TextureAssessment {
    enum class Kind {
        AfterHeader,     // the bytes after the first 1078: no question
        ByColour,        // every pixel's colour is in the template's palette: no question
        ColoursMissing,  // some pixels' colours are not: the question
        WrongSize,       // a picture whose size is not the template's: nothing can be saved
        NoPalette,       // a picture, and a template without a palette to put it on: nothing can be saved
        Unreadable,      // begins as a bitmap does, but no decoder takes it (shortfall says why): nothing can be saved
    };
    Kind kind = Kind::AfterHeader;
    bool isPicture = false;  // false: bytes that no decoder takes
    bool hasNumbers = false;  // an 8-bit bitmap, whose colour numbers can be kept
    // The picture's pixels are numbers of `colours` (QImage::Format_Indexed8):
    // an 8-bit bitmap's, or those of a picture of another format with a
    // palette.
    bool indexed = false;
    int width = 0, height = 0;  // the picture's, once taken to the template's size
    // 2, 3 or 4 for a picture painted at that many times the template's
    // size both ways, whose blocks were averaged into pixels; else 1.
    int scale = 1;
    int templateWidth = 0, templateHeight = 0;
    // The pixels whose colour the template's palette lacks.
    std::size_t missingPixels = 0;
    // Why a bitmap's pixels are not all there, or empty when they are;
    // for an Unreadable one, why it cannot be decoded.
    std::string shortfall;
    // The pixels of a bitmap of up to 8 bits whose numbers lie past its
    // own palette, taken as black, and the length of that palette.
    std::size_t pixelsPastPalette = 0;
    std::size_t bitmapPaletteSize = 0;

    // What the texture is made from, so that nothing is parsed or decoded
    // twice: the template's palette, the picture, and each of its colours
    // (an 8-bit bitmap's palette entries, or a picture's distinct colours)
    // with the template's number for it (HeldColours), or NotHeld where
    // the palette lacks it.
    std::vector<Colour> templatePalette;
    QImage picture;
    std::vector<QRgb> colours;
    std::vector<int> numbers;
    std::vector<std::uint32_t> colourOfPixel;  // top row first; empty for an indexed picture, whose pixels say it
};

// The template's header and exactly a texture's length after it: the
// image of a texture, or a bitmap saved whole with the template's own
// header, which holds the texture after it, byte for byte. A bitmap cut
// short that begins with the header is a picture whose pixels are not all
// there.
bool IsTemplateAndTexture(const Bytes& image, const HeaderTemplate& headerTemplate);

// Looks at the image against the header template. `decoded`, when given,
// is the image decoded already (Decode), which is then not decoded again.
TextureAssessment AssessForTexture(const Bytes& image, const HeaderTemplate& headerTemplate,
                                   const DecodedPicture* decoded = nullptr);

}  // namespace pelvane

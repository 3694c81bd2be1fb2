// What Save as Texture makes of the current image, for the window and for
// pelvane-convert alike. An image that begins with the header template, or
// that is no picture at all, gives the bytes after its first 1078. A
// picture of the template's size whose every colour the template's palette
// holds becomes a texture by colour, with no question; only when colours
// are missing is the user asked whether to match them or to keep an 8-bit
// bitmap's colour numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <QImage>

#include "core/Bitmap.h"
#include "core/Bytes.h"
#include "picture/ColourMatch.h"

namespace pelvane {

struct TextureAssessment {
    enum class Kind {
        AfterHeader,     // the bytes after the first 1078: no question
        ByColour,        // every pixel's colour is in the template's palette: no question
        ColoursMissing,  // some pixels' colours are not: the question
        WrongSize,       // a picture whose size is not the template's: nothing can be saved
    };
    Kind kind = Kind::AfterHeader;
    bool isPicture = false;  // false: bytes that no decoder takes
    bool hasNumbers = false;  // an 8-bit bitmap, whose colour numbers can be kept
    int width = 0, height = 0;  // the picture's
    int templateWidth = 0, templateHeight = 0;
    // The pixels whose colour the template's palette lacks.
    std::size_t missingPixels = 0;
    // Why a bitmap's pixels are not all there, or empty when they are.
    std::string shortfall;

    // What the texture is made from, so that nothing is parsed or decoded
    // twice: the template's palette, the picture, and each of its colours
    // (an 8-bit bitmap's palette entries, or a picture's distinct colours)
    // with the template's number for it, or -1 where the palette lacks it.
    std::vector<Colour> templatePalette;
    QImage picture;
    std::vector<QRgb> colours;
    std::vector<int> numbers;
    std::vector<std::uint32_t> colourOfPixel;  // top row first; empty for an 8-bit bitmap, whose pixels say it
};

// Looks at the image against the header template.
TextureAssessment AssessForTexture(const Bytes& image, const Bytes& headerTemplate);

// The answers to Save as Texture's question, and the texture made without
// one (by colour, which is matching when no colour is missing).
enum class TextureAnswer { MatchColours, MatchAndDither, KeepNumbers, Cancel };

struct TextureQuestion {
    std::string text;
    // In the order of the buttons; the first is the default, chosen by
    // Enter, and gives the right texture whenever there is one.
    std::vector<TextureAnswer> answers;
};
// The question for a ColoursMissing assessment.
TextureQuestion QuestionFor(const TextureAssessment& assessment);
// "Match colours", "Match and dither", "Keep numbers", "Cancel".
std::string Caption(TextureAnswer answer);
// "1,234 of the 65,536 pixels have colours that the header template's
// palette lacks."
std::string MissingColoursText(const TextureAssessment& assessment);

// "This bitmap is 512 × 512 pixels; a texture for this header template
// must be 256 × 256. Nothing was saved."
std::string WrongSizeText(const TextureAssessment& assessment);

struct MadeTexture {
    Bytes texture;
    // The pixels whose colour changed: each took the nearest colour the
    // template's palette has, or kept its number, which shows another
    // colour in the template's palette.
    std::size_t changedPixels = 0;
    bool numbersKept = false;
    bool dithered = false;
};
// The texture for an assessed image and the answer (MatchColours where no
// question was asked; never Cancel).
MadeTexture MakeTexture(const Bytes& image, const TextureAssessment& assessment, TextureAnswer answer);

// What the user is told after the texture was written: how many pixels
// changed colour and whether the bitmap's pixels were all there. Empty
// when there is nothing to say.
std::vector<std::string> TextureNotes(const TextureAssessment& assessment, const MadeTexture& made);

// 65536 as "65,536".
std::string WithThousands(std::uint64_t n);

}  // namespace pelvane

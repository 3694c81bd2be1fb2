// Save as Texture, for the window, the repaint loop and pelvane-convert
// alike. An image that is the header template and a texture of the
// template's length, or that is no picture at all, gives the bytes after
// its first 1078. A bitmap whose pixels are not all in its file is taken
// only when the user says so: a paint program may still be saving it. A picture of the
// template's size whose every colour the template's palette holds becomes
// a texture by colour, with no question; only when colours are missing is
// the user asked whether to match them or to keep an 8-bit bitmap's
// colour numbers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "core/Bitmap.h"
#include "core/Bytes.h"
#include "core/HeaderTemplate.h"
#include "picture/ColourMatch.h"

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
    // with the template's number for it, or -1 where the palette lacks it.
    std::vector<Colour> templatePalette;
    QImage picture;
    std::vector<QRgb> colours;
    std::vector<int> numbers;
    std::vector<std::uint32_t> colourOfPixel;  // top row first; empty for an indexed picture, whose pixels say it
};

// Looks at the image against the header template.
TextureAssessment AssessForTexture(const Bytes& image, const HeaderTemplate& headerTemplate);

// The answers to Save as Texture's question, and the texture made without
// one (by colour, which is matching when no colour is missing).
// OwnSize answers the size question, asked of a square picture of another
// size than the template's: the texture is made at the picture's size.
// AcceptDamaged takes a bitmap whose pixels are not all in its file.
enum class TextureAnswer { MatchColours, MatchAndDither, KeepNumbers, Cancel, OwnSize, AcceptDamaged };

class TexturePreview;

struct TextureQuestion {
    // "1,234 of the 65,536 pixels have colours that the header template's
    // palette lacks."
    std::string summary;
    // The summary, and what each answer does.
    std::string text;
    // In the order of the buttons; the first is the default, chosen by
    // Enter, and gives the right texture whenever there is one.
    std::vector<TextureAnswer> answers;
    // The picture's size, which OwnSize saves at ("Save at 128 × 128").
    int width = 0, height = 0;
    enum class Kind {
        ColoursMissing,  // some pixels' colours are not in the template's palette
        PixelsMissing,   // the bitmap's pixels are not all in its file: Cancel or AcceptDamaged
        OtherSize,       // a square picture of another size: Cancel or OwnSize
    };
    Kind kind = Kind::ColoursMissing;
    // For the colours question: the texture each answer makes, shown
    // before the answer is given and kept for the answer chosen. Null for
    // the other questions.
    std::shared_ptr<TexturePreview> preview = nullptr;
};

struct MadeTexture {
    Bytes texture;
    // The pixels whose colour changed: each took the nearest colour the
    // template's palette has, or kept its number, which shows another
    // colour in the template's palette.
    std::size_t changedPixels = 0;
    bool numbersKept = false;
    bool dithered = false;
    // The pixels of a colour that the template holds at several numbers,
    // whose number was chosen among them: the one the replaced texture had
    // there where that number has the colour, else the first.
    std::size_t equalColourPixels = 0;
};
// The texture for an assessed image and the answer (MatchColours where no
// question was asked; never Cancel). `existingTexture`, the texture about
// to be replaced (or null), gives the numbers of colours the template
// holds at several numbers, where the picture does not give them itself.
// Throws MatchCancelled when `progress` cancels the colour match.
MadeTexture MakeTexture(const Bytes& image, const TextureAssessment& assessment, TextureAnswer answer,
                        const Bytes* existingTexture = nullptr, const MatchProgress& progress = {});

// What each answer to the colours question makes of an assessed picture,
// worked out when first wanted and then kept, so that the pictures shown
// with the question are the textures the answers write, made once. Any
// thread may ask; a texture being made on one is waited for on another.
class TexturePreview {
public:
    // `existingTexture` as MakeTexture takes it; copied.
    TexturePreview(TextureAssessment assessment, const Bytes* existingTexture);

    const TextureAssessment& Assessment() const { return assessment_; }
    // The answers the question offers that make a texture, in its order:
    // MatchColours, MatchAndDither, and KeepNumbers for an 8-bit bitmap.
    std::vector<TextureAnswer> Answers() const;
    // The texture `answer` makes (one of Answers()). Throws MatchCancelled
    // when `progress` cancels it; it is then made anew when next wanted.
    const MadeTexture& Made(TextureAnswer answer, const MatchProgress& progress = {});
    bool IsMade(TextureAnswer answer) const;
    // That texture as a picture: its numbers on the template's palette,
    // top row first (QImage::Format_Indexed8).
    QImage Picture(TextureAnswer answer);
    // The picture as it was painted (taken to the template's size), and a
    // byte for each of its pixels, top row first: 1 where the template's
    // palette lacks the pixel's colour, else 0.
    QImage Painted() const;
    const std::vector<unsigned char>& Lacking() const { return lacking_; }

private:
    static std::size_t Slot(TextureAnswer answer);

    TextureAssessment assessment_;
    std::optional<Bytes> existing_;
    std::vector<unsigned char> lacking_;
    // One maker at a time for each answer; a texture cut short by a cancel
    // is made anew by the next to want it (which std::call_once does not
    // promise after an exception everywhere).
    std::mutex making_[3];
    MadeTexture made_[3];
    std::atomic<bool> done_[3] = {false, false, false};
};

// What Save as Texture gives: the texture to write and what to tell the
// user of it, or why nothing is to be written.
struct TextureResult {
    enum class Refusal {
        None,       // the texture is made
        Cancelled,  // the question was answered with Cancel, or with an answer it did not offer
        WrongSize,  // a picture whose size is not the template's
        NoPalette,  // a picture, and a template without a palette
        Incomplete,  // a bitmap whose pixels are not all in its file, not accepted as it is
        Unreadable,  // bytes that begin as a bitmap does, but that no decoder takes
    };
    Refusal refusal = Refusal::None;
    // Why nothing is to be written ("This bitmap is 512 × 512 pixels; ...");
    // empty when the texture is made or the user cancelled.
    std::string reason;
    Bytes texture;
    // What the user is told after the texture was written: how many pixels
    // changed colour, and whether the bitmap's pixels were all there.
    std::vector<std::string> notes;
    // False for bytes that no decoder takes, whose texture is what follows
    // their first 1078.
    bool isPicture = false;
    int width = 0, height = 0;  // the picture's, where it has been decoded

    bool Made() const { return refusal == Refusal::None; }
};

// Asks Save as Texture's question and gives the answer.
using TextureAsk = std::function<TextureAnswer(const TextureQuestion&)>;

// Save as Texture's texture of `image` for the template, asking `ask` only
// when pixels are missing from the bitmap's file (first), or colours from
// the template's palette. A square picture of another size than the
// template's (see HeaderTemplate::OwnSquareSide) is made at its own size
// with the template's palette when `existingTexture` has that size, and
// otherwise only when the size question is answered OwnSize (its default
// is Cancel). Writes nothing: the caller writes the texture.
// `existingTexture` is the texture about to be replaced, or null when there
// is none; pixels of a colour that the template holds at several numbers
// keep its numbers (see MakeTexture). Throws FailureCode only for a failure of the machine (memory),
// never for what the image is.
// A long colour match tells `progress` how far it has come; when that
// cancels it, the result is Cancelled.
TextureResult SaveAsTexture(const Bytes& image, const HeaderTemplate& headerTemplate, const Bytes* existingTexture,
                            const TextureAsk& ask, const MatchProgress& progress = {});

}  // namespace pelvane

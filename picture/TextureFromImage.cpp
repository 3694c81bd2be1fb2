#include "picture/TextureFromImage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include <QCoreApplication>

#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "picture/ColourTable.h"
#include "picture/Counts.h"
#include "picture/Pictures.h"

namespace pelvane {

namespace {

using Kind = TextureAssessment::Kind;

constexpr int Missing = -1;

// One of Save as Texture's texts, in the user's language where the program
// has loaded a catalogue (pelvane-convert loads none: English), each %1 to
// %9 in it replaced by that one of `args`, in one pass and byte for byte:
// what an argument holds (a "%2" of its own, bytes that are not UTF-8) is
// kept as it is.
std::string Translated(const char* source, const std::vector<std::string>& args = {})
{
    const std::string text = QCoreApplication::translate("pelvane::SaveAsTexture", source).toStdString();
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool placeholder = i + 1 < text.size() && text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9';
        const std::size_t number = placeholder ? static_cast<std::size_t>(text[i + 1] - '0') : 0;
        if (number != 0 && number <= args.size()) {
            result += args[number - 1];
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

// The template's header and exactly a texture's length after it: the
// image of a texture, or a bitmap saved whole with the template's own
// header. A bitmap cut short that begins with the header is a picture
// whose pixels are not all there.
bool IsTemplateAndTexture(const Bytes& image, const HeaderTemplate& headerTemplate)
{
    const Bytes& header = headerTemplate.Header();
    return image.size() == header.size() + headerTemplate.TextureLength()
           && std::equal(header.begin(), header.end(), image.begin());
}

// "The bitmap's pixels are not all in its file (why); it may still be
// being saved."
std::string PixelsMissingText(const TextureAssessment& a)
{
    return Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                        "The bitmap's pixels are not all in its file (%1); it may still be being saved."),
                      {a.shortfall});
}

// A bitmap whose pixels are not all in its file is taken only when `ask`
// says so; true when it is taken, or whole. Anything else leaves `result`
// refused, saying why.
bool PixelsAllThereOrAccepted(const TextureAssessment& a, const TextureAsk& ask, TextureResult& result)
{
    if (a.shortfall.empty() || (a.kind != Kind::ByColour && a.kind != Kind::ColoursMissing))
        return true;
    TextureQuestion question;
    question.kind = TextureQuestion::Kind::PixelsMissing;
    question.summary = PixelsMissingText(a);
    question.text = question.summary
                    + Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                   "\n\nSave Anyway makes the texture all the same, the missing pixels "
                                                   "colour 0; Cancel leaves the texture as it is."));
    question.answers = {TextureAnswer::Cancel, TextureAnswer::AcceptDamaged};
    // Any other answer, such as one kept from an earlier question, is Cancel.
    if (ask(question) == TextureAnswer::AcceptDamaged)
        return true;
    result.refusal = TextureResult::Refusal::Incomplete;
    result.reason = question.summary + Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture", " Nothing was saved."));
    return false;
}

// An 8-bit picture's colours are its palette entries (the numbers past its
// file's palette black, as the picture shows them), and each keeps the
// number the template's held colours give it (HeldColours::KeptNumbers).
void ColoursOfPaletteEntries(TextureAssessment& a)
{
    QList<QRgb> table = FullColourTable(a.picture.colorTable());
    for (QRgb& colour : table)
        colour |= 0xFF000000u;
    a.picture.setColorTable(table);
    a.colours.assign(table.begin(), table.end());
    const std::array<int, 256> kept = HeldColours(ColourTable(a.templatePalette)).KeptNumbers(table);
    a.numbers.assign(kept.begin(), kept.end());
    std::vector<std::size_t> count(a.colours.size());
    for (int y = 0; y < a.picture.height(); ++y) {
        const uchar* row = a.picture.constScanLine(y);
        for (int x = 0; x < a.picture.width(); ++x)
            ++count[row[x]];
    }
    for (std::size_t i = 0; i < count.size(); ++i)
        if (a.numbers[i] == Missing)
            a.missingPixels += count[i];
}

// A bitmap's pixels whose numbers its palette does not reach: the
// decoder shows them black, and the user is told how many there are.
void CountPixelsPastPalette(TextureAssessment& a, const BitmapInfo& bitmap)
{
    if (bitmap.bitsPerPixel > 8 || a.picture.format() != QImage::Format_Indexed8)
        return;
    a.bitmapPaletteSize = bitmap.palette.size();
    for (int y = 0; y < a.picture.height(); ++y) {
        const uchar* row = a.picture.constScanLine(y);
        for (int x = 0; x < a.picture.width(); ++x)
            a.pixelsPastPalette += row[x] >= a.bitmapPaletteSize;
    }
}

// Any other picture's colours are its distinct ones; most come in runs,
// so the last one found is tried first.
void DistinctColoursOfPixels(TextureAssessment& a)
{
    a.picture = a.picture.convertToFormat(QImage::Format_RGB32);
    if (a.picture.isNull())
        throw std::bad_alloc();
    const HeldColours held(ColourTable(a.templatePalette));
    std::unordered_map<QRgb, std::uint32_t> place;
    a.colourOfPixel.reserve(static_cast<std::size_t>(a.picture.width()) * a.picture.height());
    QRgb last = 0;  // never a colour here: every colour is opaque
    std::uint32_t lastPlace = 0;
    for (int y = 0; y < a.picture.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(a.picture.constScanLine(y));
        for (int x = 0; x < a.picture.width(); ++x) {
            const QRgb colour = row[x] | 0xFF000000u;
            if (colour != last) {
                const auto [found, added] = place.try_emplace(colour, static_cast<std::uint32_t>(a.colours.size()));
                if (added) {
                    a.colours.push_back(colour);
                    a.numbers.push_back(held.FirstOf(colour));
                }
                last = colour;
                lastPlace = found->second;
            }
            a.colourOfPixel.push_back(lastPlace);
            a.missingPixels += a.numbers[lastPlace] == Missing;
        }
    }
}

// 2, 3 or 4 where the picture is that many times the template's size both
// ways, as a painter may work on a texture; 1 where it is the template's
// size; 0 otherwise.
int WholeMultiple(const TextureAssessment& a)
{
    for (int scale = 1; scale <= 4; ++scale)
        if (std::int64_t{a.width} == std::int64_t{a.templateWidth} * scale
            && std::int64_t{a.height} == std::int64_t{a.templateHeight} * scale)
            return scale;
    return 0;
}

// The picture at 1/scale of its size, each block of scale x scale pixels
// averaged in linear light (as light mixes, so that a checker of black and
// white gives the grey it looks from a step back) and rounded to the
// nearest value. A block of one colour gives exactly that colour.
QImage ScaledDown(const QImage& picture, int scale)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QImage scaled(picture.width() / scale, picture.height() / scale, QImage::Format_RGB32);
    if (rgb.isNull() || scaled.isNull())
        throw std::bad_alloc();
    const double pixels = scale * scale;
    for (int y = 0; y < scaled.height(); ++y) {
        QRgb* to = reinterpret_cast<QRgb*>(scaled.scanLine(y));
        for (int x = 0; x < scaled.width(); ++x) {
            std::array<double, 3> sum{};
            for (int by = 0; by < scale; ++by) {
                const QRgb* from = reinterpret_cast<const QRgb*>(rgb.constScanLine(y * scale + by)) + x * scale;
                for (int bx = 0; bx < scale; ++bx) {
                    sum[0] += SrgbToLinear(static_cast<unsigned>(qRed(from[bx])));
                    sum[1] += SrgbToLinear(static_cast<unsigned>(qGreen(from[bx])));
                    sum[2] += SrgbToLinear(static_cast<unsigned>(qBlue(from[bx])));
                }
            }
            to[x] = qRgb(LinearToSrgb(sum[0] / pixels), LinearToSrgb(sum[1] / pixels), LinearToSrgb(sum[2] / pixels));
        }
    }
    return scaled;
}

std::string ScaleText(const TextureAssessment& a)
{
    static const char* const texts[] = {
        "", "",
        QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                          "This bitmap is %1 × %2 pixels, twice the texture's size both ways; it was taken at half "
                          "size, each block of pixels becoming their mean colour."),
        QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                          "This bitmap is %1 × %2 pixels, three times the texture's size both ways; it was taken at "
                          "a third of its size, each block of pixels becoming their mean colour."),
        QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                          "This bitmap is %1 × %2 pixels, four times the texture's size both ways; it was taken at "
                          "a quarter of its size, each block of pixels becoming their mean colour.")};
    return Translated(texts[a.scale], {std::to_string(a.width * a.scale), std::to_string(a.height * a.scale)});
}

// The texture's rows run bottom-up, as the template's do, each padded to
// 4 bytes with 0; `number(x, y)` gives a pixel's, y from the top.
template <class Number> Bytes TextureOf(int width, int height, Number&& number)
{
    const std::size_t stride = TextureRowBytes(width);
    Bytes texture(stride * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = texture.data() + stride * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x)
            row[x] = number(x, y);
    }
    return texture;
}

std::string WithThousands(std::uint64_t n)
{
    return CountText(n).toStdString();
}

std::string MissingColoursText(const TextureAssessment& a)
{
    return Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                        "%1 of the %2 pixels have colours that the header template's palette lacks."),
                      {WithThousands(a.missingPixels), WithThousands(std::uint64_t(a.width) * std::uint64_t(a.height))});
}

TextureQuestion QuestionFor(const TextureAssessment& a)
{
    TextureQuestion question;
    question.summary = MissingColoursText(a);
    question.text = question.summary
                    + Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                   "\n\nMatch colours gives each of them the nearest colour the palette "
                                                   "has; Match and dither also spreads the difference over neighbouring "
                                                   "pixels, so that gradients do not band."));
    question.answers = {TextureAnswer::MatchColours, TextureAnswer::MatchAndDither};
    if (a.hasNumbers) {
        question.text += Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                      " Keep numbers keeps each pixel's palette number instead, for a "
                                                      "bitmap painted in another palette on purpose."));
        question.answers.push_back(TextureAnswer::KeepNumbers);
    }
    question.answers.push_back(TextureAnswer::Cancel);
    return question;
}

std::string WrongSizeText(const TextureAssessment& a)
{
    return Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                        "This bitmap is %1 × %2 pixels; a texture for this header template must be "
                                        "%3 × %4. Nothing was saved."),
                      {std::to_string(a.width), std::to_string(a.height), std::to_string(a.templateWidth),
                       std::to_string(a.templateHeight)});
}

std::vector<std::string> TextureNotes(const TextureAssessment& a, const MadeTexture& made)
{
    std::vector<std::string> notes;
    if (a.scale > 1)
        notes.push_back(ScaleText(a));
    const std::vector<std::string> pixels = {WithThousands(made.changedPixels),
                                             WithThousands(std::uint64_t(a.width) * std::uint64_t(a.height))};
    if (made.changedPixels > 0 && made.numbersKept)
        notes.push_back(Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                     "%1 of its %2 pixels show another colour in the header "
                                                     "template's palette; each kept its number."),
                                   pixels));
    else if (made.changedPixels > 0 && made.dithered)
        notes.push_back(Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                     "%1 of its %2 pixels had colours that the header template's "
                                                     "palette lacks; they were dithered from the colours the palette "
                                                     "has."),
                                   pixels));
    else if (made.changedPixels > 0)
        notes.push_back(Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                     "%1 of its %2 pixels had colours that the header template's "
                                                     "palette lacks; each took the nearest colour the palette has."),
                                   pixels));
    if (made.equalColourPixels > 0)
        notes.push_back(Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                     "%1 of its %2 pixels have a colour that the header template's "
                                                     "palette holds at several numbers; each kept the number the "
                                                     "texture it replaces had there where that number has its "
                                                     "colour, and took the first number of its colour elsewhere."),
                                   {WithThousands(made.equalColourPixels),
                                    WithThousands(std::uint64_t(a.width) * std::uint64_t(a.height))}));
    if (a.pixelsPastPalette == 1 && !made.numbersKept)
        notes.push_back(Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                     "1 pixel uses a number past the bitmap's own palette of %1 "
                                                     "colours; it was taken as black."),
                                   {WithThousands(a.bitmapPaletteSize)}));
    else if (a.pixelsPastPalette > 1 && !made.numbersKept)
        notes.push_back(Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                     "%1 pixels use numbers past the bitmap's own palette of %2 "
                                                     "colours; they were taken as black."),
                                   {WithThousands(a.pixelsPastPalette), WithThousands(a.bitmapPaletteSize)}));
    if (a.kind != Kind::AfterHeader && !a.shortfall.empty())
        notes.push_back(Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                     "The bitmap's pixels are not all in its file (%1); the missing "
                                                     "ones are colour 0."),
                                   {a.shortfall}));
    return notes;
}

// The template made for a square picture of another size than its own,
// when the picture comes from a texture of that size or the user says so
// at the size question; none when the picture keeps the wrong-size
// refusal, or (with `cancelled`) when the user cancelled.
std::optional<HeaderTemplate> OwnSizeTemplate(const TextureAssessment& a, const HeaderTemplate& headerTemplate,
                                              const Bytes* existingTexture, const TextureAsk& ask, bool& cancelled)
{
    const int side = a.width;
    if (a.height != side || headerTemplate.OwnSquareSide(TextureLengthOf(side, side)) != side)
        return std::nullopt;
    if (!existingTexture || headerTemplate.OwnSquareSide(existingTexture->size()) != side) {
        const std::string size = std::to_string(side);
        TextureQuestion question;
        question.summary = Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                        "This bitmap is %1 × %1 pixels; the header template's "
                                                        "textures are %2 × %3."),
                                      {size, std::to_string(a.templateWidth), std::to_string(a.templateHeight)});
        question.text = question.summary
                        + Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                       "\n\nSave at %1 × %1 writes a %1 × %1 texture with the header "
                                                       "template's palette; Cancel saves nothing."),
                                     {size});
        question.answers = {TextureAnswer::Cancel, TextureAnswer::OwnSize};
        question.kind = TextureQuestion::Kind::OtherSize;
        question.width = question.height = side;
        cancelled = ask(question) != TextureAnswer::OwnSize;
        if (cancelled)
            return std::nullopt;
    }
    return HeaderTemplate(headerTemplate.AtSize(side, side), headerTemplate.Place());
}

// Where the template holds a colour at several numbers, the pixels of
// that colour whose number the picture does not give (as an 8-bit
// picture's own number of the colour does) keep the number that the
// texture they replace, `old`, has there when that number has their
// colour, and take the first number of it otherwise, as they already
// have. Gives how many pixels were so chosen among equal colours.
std::size_t ChooseAmongEqualColours(Bytes& texture, const TextureAssessment& a, const Bytes& old)
{
    const int width = a.picture.width(), height = a.picture.height();
    if (old.size() != texture.size() || old.size() != TextureLengthOf(width, height))
        return 0;
    std::unordered_map<QRgb, int> held;
    for (const Colour& c : a.templatePalette)
        ++held[RgbOf(c)];
    std::array<bool, 256> several{};
    for (std::size_t n = 0; n < a.templatePalette.size() && n < several.size(); ++n)
        several[n] = held[RgbOf(a.templatePalette[n])] > 1;
    if (std::none_of(several.begin(), several.end(), [](bool b) { return b; }))
        return 0;
    const std::size_t stride = TextureRowBytes(width);
    std::size_t chosen = 0;
    for (int y = 0; y < height; ++y) {
        const std::size_t row = stride * static_cast<std::size_t>(height - 1 - y);
        const uchar* numbers = a.indexed ? a.picture.constScanLine(y) : nullptr;
        for (int x = 0; x < width; ++x) {
            unsigned char& number = texture[row + static_cast<std::size_t>(x)];
            if (!several[number])
                continue;
            const std::size_t colour =
                numbers ? numbers[x]
                        : a.colourOfPixel[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)
                                          + static_cast<std::size_t>(x)];
            // A colour matched to its nearest, or dithered, is not the
            // template's colour; an 8-bit picture's own number is kept.
            if (a.colours[colour] != RgbOf(a.templatePalette[number]) || (numbers && a.numbers[colour] == int(colour)))
                continue;
            const unsigned char was = old[row + static_cast<std::size_t>(x)];
            if (was < a.templatePalette.size() && RgbOf(a.templatePalette[was]) == a.colours[colour])
                number = was;
            ++chosen;
        }
    }
    return chosen;
}

}  // namespace

TextureAssessment AssessForTexture(const Bytes& image, const HeaderTemplate& headerTemplate)
{
    TextureAssessment a;
    // An image made from a texture, or saved whole with the template's own
    // header, holds the texture after it, byte for byte.
    if (IsTemplateAndTexture(image, headerTemplate)) {
        a.isPicture = true;
        return a;
    }
    DecodedPicture decoded;
    try {
        decoded = Decode(image);
    } catch (const FailureCode& failure) {
        if (failure.Number != NotAPicture)
            throw;
        // A bitmap cut inside its headers (or one no decoder takes) is no
        // texture's bytes.
        if (StartsLikeABitmap(image)) {
            a.kind = Kind::Unreadable;
            a.shortfall = failure.Description;
        }
        return a;  // no picture at all: kept as it is
    }
    a.isPicture = true;
    a.width = decoded.image.width();
    a.height = decoded.image.height();
    // A template without a palette has nothing to put a picture on.
    if (headerTemplate.Palette().empty()) {
        a.kind = Kind::NoPalette;
        return a;
    }
    a.templateWidth = headerTemplate.Width();
    a.templateHeight = headerTemplate.Height();
    const int scale = WholeMultiple(a);
    if (scale == 0) {
        a.kind = Kind::WrongSize;
        return a;
    }
    a.templatePalette = headerTemplate.Palette();
    a.shortfall = decoded.shortfall;
    a.picture = std::move(decoded.image);
    if (decoded.bitmap)
        CountPixelsPastPalette(a, *decoded.bitmap);
    // A picture painted larger becomes a true-colour one of the template's
    // size, whose numbers, if it had any, are gone.
    if (scale > 1) {
        a.picture = ScaledDown(a.picture, scale);
        a.scale = scale;
        a.width = a.templateWidth;
        a.height = a.templateHeight;
    }
    // An 8-bit bitmap's numbers can be kept; a picture of another format
    // with a palette (a PNG, say) keeps the template's numbers of its
    // colours as a bitmap does.
    a.hasNumbers = scale == 1 && decoded.bitmap && decoded.bitmap->bitsPerPixel == 8;
    a.indexed = a.hasNumbers || (scale == 1 && !decoded.bitmap && a.picture.format() == QImage::Format_Indexed8);
    if (a.indexed)
        ColoursOfPaletteEntries(a);
    else
        DistinctColoursOfPixels(a);
    a.kind = a.missingPixels > 0 ? Kind::ColoursMissing : Kind::ByColour;
    return a;
}

namespace {

// The texture the answer makes, before numbers are chosen among equal colours.
MadeTexture MakeTextureByNumber(const Bytes& image, const TextureAssessment& a, TextureAnswer answer,
                                const MatchProgress& progress)
{
    MadeTexture made;
    if (a.kind == Kind::AfterHeader) {
        made.texture = BitmapToTexture(image);
        return made;
    }
    const QImage& picture = a.picture;
    if (answer == TextureAnswer::KeepNumbers) {
        if (!a.hasNumbers)
            throw std::invalid_argument("only an 8-bit bitmap has colour numbers to keep");
        std::vector<unsigned char> changed(a.colours.size());
        for (std::size_t i = 0; i < a.colours.size(); ++i)
            changed[i] = i >= a.templatePalette.size() || RgbOf(a.templatePalette[i]) != a.colours[i];
        made.numbersKept = true;
        made.texture = TextureOf(picture.width(), picture.height(), [&](int x, int y) {
            const unsigned char n = picture.constScanLine(y)[x];
            made.changedPixels += changed[n];
            return n;
        });
        return made;
    }
    const QList<QRgb> palette = ColourTable(a.templatePalette);
    if (answer == TextureAnswer::MatchAndDither) {
        const MatchedPicture matched =
            MatchPicture(picture, palette, Dithering::WhereItHelps, SearchOnAllCoresFrom, progress);
        made.dithered = true;
        made.changedPixels = matched.changedPixels;
        made.texture = TextureOf(picture.width(), picture.height(), [&](int x, int y) {
            return matched.numbers[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width())
                                   + static_cast<std::size_t>(x)];
        });
        return made;
    }
    // The colours the palette lacks take their nearest entries; the others
    // keep the numbers the assessment found.
    std::vector<QRgb> lacking;
    for (std::size_t i = 0; i < a.colours.size(); ++i)
        if (a.numbers[i] == Missing)
            lacking.push_back(a.colours[i]);
    const std::vector<int> nearest =
        lacking.empty() ? std::vector<int>{} : NearestEntries(lacking, palette, SearchOnAllCoresFrom, progress);
    std::vector<unsigned char> number(a.colours.size());
    std::vector<unsigned char> changed(a.colours.size());
    for (std::size_t i = 0, next = 0; i < a.colours.size(); ++i) {
        changed[i] = a.numbers[i] == Missing;
        number[i] = static_cast<unsigned char>(changed[i] ? nearest[next++] : a.numbers[i]);
    }
    const std::size_t width = static_cast<std::size_t>(picture.width());
    made.texture = TextureOf(picture.width(), picture.height(), [&](int x, int y) {
        const std::size_t colour = a.indexed ? picture.constScanLine(y)[x]
                                                : a.colourOfPixel[static_cast<std::size_t>(y) * width
                                                                  + static_cast<std::size_t>(x)];
        made.changedPixels += changed[colour];
        return number[colour];
    });
    return made;
}

}  // namespace

MadeTexture MakeTexture(const Bytes& image, const TextureAssessment& a, TextureAnswer answer,
                        const Bytes* existingTexture, const MatchProgress& progress)
{
    MadeTexture made = MakeTextureByNumber(image, a, answer, progress);
    if (existingTexture && a.kind != Kind::AfterHeader && !made.numbersKept)
        made.equalColourPixels = ChooseAmongEqualColours(made.texture, a, *existingTexture);
    return made;
}


TexturePreview::TexturePreview(TextureAssessment assessment, const Bytes* existingTexture)
    : assessment_(std::move(assessment))
{
    if (existingTexture)
        existing_ = *existingTexture;
    const TextureAssessment& a = assessment_;
    const QImage& picture = a.picture;
    lacking_.reserve(static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* row = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            const std::size_t colour = a.indexed ? row[x] : a.colourOfPixel[lacking_.size()];
            lacking_.push_back(a.numbers[colour] == Missing);
        }
    }
}

std::vector<TextureAnswer> TexturePreview::Answers() const
{
    std::vector<TextureAnswer> answers = {TextureAnswer::MatchColours, TextureAnswer::MatchAndDither};
    if (assessment_.hasNumbers)
        answers.push_back(TextureAnswer::KeepNumbers);
    return answers;
}

std::size_t TexturePreview::Slot(TextureAnswer answer)
{
    switch (answer) {
    case TextureAnswer::MatchColours:
        return 0;
    case TextureAnswer::MatchAndDither:
        return 1;
    case TextureAnswer::KeepNumbers:
        return 2;
    default:
        throw std::invalid_argument("only Match colours, Match and dither and Keep numbers make a texture");
    }
}

const MadeTexture& TexturePreview::Made(TextureAnswer answer, const MatchProgress& progress)
{
    const std::size_t slot = Slot(answer);
    const std::lock_guard<std::mutex> making(making_[slot]);
    if (!done_[slot]) {
        made_[slot] = MakeTexture(Bytes(), assessment_, answer, existing_ ? &*existing_ : nullptr, progress);
        done_[slot] = true;
    }
    return made_[slot];
}

bool TexturePreview::IsMade(TextureAnswer answer) const
{
    return done_[Slot(answer)];
}

QImage TexturePreview::Picture(TextureAnswer answer)
{
    const Bytes& texture = Made(answer).texture;
    const int width = assessment_.width, height = assessment_.height;
    QImage picture(width, height, QImage::Format_Indexed8);
    if (picture.isNull())
        throw std::bad_alloc();
    picture.setColorTable(ColourTable(assessment_.templatePalette));
    const std::size_t stride = TextureRowBytes(width);
    for (int y = 0; y < height; ++y)
        std::copy_n(texture.data() + stride * static_cast<std::size_t>(height - 1 - y), width, picture.scanLine(y));
    return picture;
}

QImage TexturePreview::Painted() const
{
    return assessment_.picture;
}

TextureResult SaveAsTexture(const Bytes& image, const HeaderTemplate& headerTemplate, const Bytes* existingTexture,
                            const TextureAsk& ask, const MatchProgress& progress)
{
    TextureAssessment assessment = AssessForTexture(image, headerTemplate);
    TextureResult result;
    bool cancelled = false;
    // A picture taken at a smaller size would be a whole multiple of the
    // template's; one the size of the texture it replaces goes back at that
    // size, as a square texture of its own size was painted.
    if (assessment.scale != 1 && existingTexture) {
        const std::optional<int> side = headerTemplate.OwnSquareSide(existingTexture->size());
        if (side && *side == assessment.width * assessment.scale && assessment.width == assessment.height)
            assessment = AssessForTexture(image, HeaderTemplate(headerTemplate.AtSize(*side, *side),
                                                                headerTemplate.Place()));
    }
    if (assessment.kind == Kind::WrongSize) {
        if (const auto own = OwnSizeTemplate(assessment, headerTemplate, existingTexture, ask, cancelled))
            assessment = AssessForTexture(image, *own);
    }
    result.isPicture = assessment.isPicture;
    result.width = assessment.width;
    result.height = assessment.height;
    if (!PixelsAllThereOrAccepted(assessment, ask, result))
        return result;
    TextureAnswer answer = TextureAnswer::MatchColours;  // by colour, losslessly, when none is missing
    switch (assessment.kind) {
    case Kind::AfterHeader:
    case Kind::ByColour:
        break;
    case Kind::WrongSize:
        if (cancelled) {
            result.refusal = TextureResult::Refusal::Cancelled;
            return result;
        }
        result.refusal = TextureResult::Refusal::WrongSize;
        result.reason = WrongSizeText(assessment);
        return result;
    case Kind::NoPalette:
        result.refusal = TextureResult::Refusal::NoPalette;
        result.reason = headerTemplate.Problem() ? headerTemplate.Problem()->Description
                                                 : Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                                                "the header template has no palette"));
        return result;
    case Kind::Unreadable:
        result.refusal = TextureResult::Refusal::Unreadable;
        result.reason = Translated(QT_TRANSLATE_NOOP("pelvane::SaveAsTexture",
                                                     "This bitmap cannot be read: %1. Nothing was saved."),
                                   {assessment.shortfall});
        return result;
    case Kind::ColoursMissing: {
        TextureQuestion question = QuestionFor(assessment);
        question.preview = std::make_shared<TexturePreview>(std::move(assessment), existingTexture);
        answer = ask(question);
        // An answer the question did not offer makes nothing, as Cancel.
        if (answer == TextureAnswer::Cancel
            || std::find(question.answers.begin(), question.answers.end(), answer) == question.answers.end()) {
            result.refusal = TextureResult::Refusal::Cancelled;
            return result;
        }
        // The texture the preview showed for the answer, made once.
        const MadeTexture* made = nullptr;
        try {
            made = &question.preview->Made(answer, progress);
        } catch (const MatchCancelled&) {
            result.refusal = TextureResult::Refusal::Cancelled;
            return result;
        }
        result.notes = TextureNotes(question.preview->Assessment(), *made);
        result.texture = made->texture;
        return result;
    }
    }
    MadeTexture made;
    try {
        made = MakeTexture(image, assessment, answer, existingTexture, progress);
    } catch (const MatchCancelled&) {
        result.refusal = TextureResult::Refusal::Cancelled;
        return result;
    }
    result.notes = TextureNotes(assessment, made);
    result.texture = std::move(made.texture);
    return result;
}

}  // namespace pelvane

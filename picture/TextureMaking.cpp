#include "picture/TextureMaking.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "core/Conversions.h"
#include "picture/ColourTable.h"

namespace pelvane {

namespace {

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

// The texture the answer makes, before numbers are chosen among equal colours.
MadeTexture MakeTextureByNumber(const Bytes& image, const TextureAssessment& a, TextureAnswer answer,
                                const MatchProgress& progress)
{
    MadeTexture made;
    if (a.kind == TextureAssessment::Kind::AfterHeader) {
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
        if (a.numbers[i] == NotHeld)
            lacking.push_back(a.colours[i]);
    const std::vector<int> nearest =
        lacking.empty() ? std::vector<int>{} : NearestEntries(lacking, palette, SearchOnAllCoresFrom, progress);
    std::vector<unsigned char> number(a.colours.size());
    std::vector<unsigned char> changed(a.colours.size());
    for (std::size_t i = 0, next = 0; i < a.colours.size(); ++i) {
        changed[i] = a.numbers[i] == NotHeld;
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
    if (existingTexture && a.kind != TextureAssessment::Kind::AfterHeader && !made.numbersKept)
        made.equalColourPixels = ChooseAmongEqualColours(made.texture, a, *existingTexture);
    return made;
}

}  // namespace pelvane

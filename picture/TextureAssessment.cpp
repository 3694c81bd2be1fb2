#include "picture/TextureAssessment.h"

#include <algorithm>
#include <array>
#include <new>
#include <unordered_map>

#include "core/FailureCode.h"
#include "picture/ColourMatch.h"
#include "picture/ColourTable.h"
#include "picture/Pictures.h"

namespace pelvane {

namespace {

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
        if (a.numbers[i] == NotHeld)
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
            a.missingPixels += a.numbers[lastPlace] == NotHeld;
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

}  // namespace

bool IsTemplateAndTexture(const Bytes& image, const HeaderTemplate& headerTemplate)
{
    const Bytes& header = headerTemplate.Header();
    return image.size() == header.size() + headerTemplate.TextureLength()
           && std::equal(header.begin(), header.end(), image.begin());
}

TextureAssessment AssessForTexture(const Bytes& image, const HeaderTemplate& headerTemplate,
                                   const DecodedPicture* given)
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
        decoded = given ? *given : Decode(image);
    } catch (const FailureCode& failure) {
        if (failure.Number != NotAPicture)
            throw;
        // A bitmap cut inside its headers (or one no decoder takes) is no
        // texture's bytes.
        if (StartsLikeABitmap(image)) {
            a.kind = TextureAssessment::Kind::Unreadable;
            a.shortfall = failure.Description;
        }
        return a;  // no picture at all: kept as it is
    }
    a.isPicture = true;
    a.width = decoded.image.width();
    a.height = decoded.image.height();
    // A template without a palette has nothing to put a picture on.
    if (headerTemplate.Palette().empty()) {
        a.kind = TextureAssessment::Kind::NoPalette;
        return a;
    }
    a.templateWidth = headerTemplate.Width();
    a.templateHeight = headerTemplate.Height();
    const int scale = WholeMultiple(a);
    if (scale == 0) {
        a.kind = TextureAssessment::Kind::WrongSize;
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
    a.kind = a.missingPixels > 0 ? TextureAssessment::Kind::ColoursMissing : TextureAssessment::Kind::ByColour;
    return a;
}

}  // namespace pelvane

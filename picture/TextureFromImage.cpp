#include "picture/TextureFromImage.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include <QImage>
#include <QList>

#include "core/AppState.h"
#include "core/Bitmap.h"
#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "picture/Pictures.h"

namespace pelvane {

namespace {

using Kind = TextureAssessment::Kind;

std::optional<BitmapInfo> TemplateInfo(const Bytes& headerTemplate)
{
    try {
        return ReadBitmapHeader(headerTemplate);
    } catch (const FailureCode&) {
        return std::nullopt;
    }
}

// Decoded as the windows decode it; a null picture when it is none.
QImage Decode(const Bytes& image)
{
    try {
        return DecodePicture(image, {});
    } catch (const FailureCode&) {
        return {};
    }
}

bool BeginsWithTemplate(const Bytes& image, const Bytes& headerTemplate)
{
    return image.size() >= headerTemplate.size()
           && std::equal(headerTemplate.begin(), headerTemplate.end(), image.begin());
}

// The bitmap's palette is the template's, or its first entries in order.
bool SamePalette(const BitmapInfo& bitmap, const BitmapInfo& headerTemplate)
{
    return bitmap.palette.size() <= headerTemplate.palette.size()
           && std::equal(bitmap.palette.begin(), bitmap.palette.end(), headerTemplate.palette.begin());
}

QList<QRgb> ColourTable(const BitmapInfo& headerTemplate)
{
    QList<QRgb> table;
    for (const Colour& colour : headerTemplate.palette)
        table << qRgb(colour.red, colour.green, colour.blue);
    return table;
}

// The distinct colours of a picture, each with its place in the list: an
// open-addressing table, since a texture has 65,536 pixels but seldom more
// than 256 colours, most of them in runs.
class DistinctColours {
public:
    DistinctColours() : slots_(std::size_t(1) << bits_, Empty) {}

    // The colour's place in the list, where it is added if new.
    std::size_t Add(QRgb colour)
    {
        if (colour == last_)
            return lastIndex_;
        last_ = colour;
        std::size_t& slot = Slot(colour);
        if (slot == Empty) {
            slot = colours_.size();
            colours_.push_back(colour);
            if (colours_.size() * 2 > slots_.size()) {
                Grow();
                return lastIndex_ = colours_.size() - 1;
            }
        }
        return lastIndex_ = slot;
    }
    const std::vector<QRgb>& Colours() const { return colours_; }

private:
    static constexpr std::size_t Empty = ~std::size_t(0);

    std::size_t& Slot(QRgb colour)
    {
        // Fibonacci hashing: the product's high bits depend on every bit of
        // the colour.
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = static_cast<std::uint32_t>(colour * 2654435769u) >> (32 - bits_);; i = (i + 1) & mask)
            if (slots_[i] == Empty || colours_[slots_[i]] == colour)
                return slots_[i];
    }
    void Grow()
    {
        slots_.assign(std::size_t(1) << ++bits_, Empty);
        for (std::size_t i = 0; i < colours_.size(); ++i)
            Slot(colours_[i]) = i;
    }

    int bits_ = 10;
    std::vector<std::size_t> slots_;
    std::vector<QRgb> colours_;
    QRgb last_ = 0;  // never a colour here: every colour is opaque
    std::size_t lastIndex_ = 0;
};

}  // namespace

TextureAssessment AssessForTexture(const Bytes& image, const Bytes& headerTemplate)
{
    TextureAssessment assessment;
    const std::optional<BitmapInfo> pattern = TemplateInfo(headerTemplate);
    // An image made from a texture, or saved with the template's own header,
    // holds the texture after it, byte for byte.
    if (!pattern || BeginsWithTemplate(image, headerTemplate))
        return assessment;
    assessment.templateWidth = pattern->width;
    assessment.templateHeight = pattern->height;

    std::optional<BitmapInfo> bitmap;
    try {
        bitmap = ReadBitmapInfo(image);
        assessment.width = bitmap->width;
        assessment.height = bitmap->height;
    } catch (const FailureCode&) {
        const QImage picture = Decode(image);
        if (picture.isNull())
            return assessment;  // no picture at all: kept as it is
        assessment.width = picture.width();
        assessment.height = picture.height();
    }
    if (assessment.width != pattern->width || assessment.height != pattern->height)
        assessment.kind = Kind::WrongSize;
    else if (!bitmap || bitmap->bitsPerPixel != 8)
        assessment.kind = Kind::OtherPicture;
    else
        assessment.kind = SamePalette(*bitmap, *pattern) ? Kind::SamePalette : Kind::OtherPalette;
    return assessment;
}

std::string WrongSizeText(const TextureAssessment& a)
{
    return "This bitmap is " + std::to_string(a.width) + " \u00D7 " + std::to_string(a.height)
           + " pixels; a texture for this header template must be " + std::to_string(a.templateWidth) + " \u00D7 "
           + std::to_string(a.templateHeight) + ". Nothing was saved.";
}

Bytes TextureKeepingNumbers(const Bytes& image, const TextureAssessment& assessment)
{
    if (assessment.kind == Kind::AfterHeader)
        return BitmapToTexture(image);
    return ColourNumbers(image, ReadBitmapInfo(image));
}

MatchedTexture TextureMatchingColours(const Bytes& image, const Bytes& headerTemplate)
{
    const QImage picture = Decode(image).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull())
        throw FailureCode(NotAPicture, "the current image cannot be decoded as a picture");
    const QList<QRgb> table = ColourTable(ReadBitmapHeader(headerTemplate));

    // Qt matches each distinct colour once: a picture of its colours, one
    // pixel each, converted with the template's colour table takes for each
    // colour the first palette entry nearest to it.
    DistinctColours distinct;
    std::vector<std::uint32_t> places(static_cast<std::size_t>(picture.width()) * picture.height());
    auto place = places.begin();
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* colours = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            *place++ = static_cast<std::uint32_t>(distinct.Add(colours[x] | 0xFF000000u));
    }
    const std::vector<QRgb>& colours = distinct.Colours();
    QImage strip(static_cast<int>(colours.size()), 1, QImage::Format_RGB32);
    std::copy(colours.begin(), colours.end(), reinterpret_cast<QRgb*>(strip.scanLine(0)));
    const QImage matches = strip.convertToFormat(QImage::Format_Indexed8, table);
    const uchar* numbers = matches.constScanLine(0);
    std::vector<unsigned char> approximated(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i)
        approximated[i] = table.value(numbers[i]) != colours[i];

    MatchedTexture matched;
    const std::size_t width = static_cast<std::size_t>(picture.width());
    const std::size_t stride = (width + 3) & ~std::size_t(3);
    matched.texture.assign(stride * static_cast<std::size_t>(picture.height()), 0);
    place = places.begin();
    for (int y = 0; y < picture.height(); ++y) {
        // The texture's rows run bottom-up, as the template's do.
        unsigned char* row = matched.texture.data() + stride * static_cast<std::size_t>(picture.height() - 1 - y);
        for (std::size_t x = 0; x < width; ++x, ++place) {
            row[x] = numbers[*place];
            matched.changedPixels += approximated[*place];
        }
    }
    return matched;
}

}  // namespace pelvane

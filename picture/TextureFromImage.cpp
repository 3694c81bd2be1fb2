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

QImage Decode(const Bytes& image)
{
    QImage picture;
    picture.loadFromData(image.data(), static_cast<int>(std::min<std::size_t>(image.size(), INT32_MAX)));
    return picture;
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

MatchedTexture TextureMatchingColours(const Bytes& image, const Bytes& headerTemplate, Dithering dithering)
{
    const QImage picture = Decode(image);
    if (picture.isNull())
        throw FailureCode(NotAPicture, "the current image cannot be decoded as a picture");
    const MatchedPicture matches = MatchPicture(picture, ColourTable(ReadBitmapHeader(headerTemplate)), dithering);

    MatchedTexture matched;
    matched.changedPixels = matches.changedPixels;
    const std::size_t width = static_cast<std::size_t>(matches.width);
    const std::size_t stride = (width + 3) & ~std::size_t(3);
    matched.texture.assign(stride * static_cast<std::size_t>(matches.height), 0);
    for (int y = 0; y < matches.height; ++y) {
        // The texture's rows run bottom-up, as the template's do.
        const auto from = matches.numbers.begin() + static_cast<std::ptrdiff_t>(width * static_cast<std::size_t>(y));
        const std::size_t row = static_cast<std::size_t>(matches.height - 1 - y);
        std::copy(from, from + static_cast<std::ptrdiff_t>(width),
                  matched.texture.begin() + static_cast<std::ptrdiff_t>(stride * row));
    }
    return matched;
}

}  // namespace pelvane

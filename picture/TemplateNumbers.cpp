#include "picture/TemplateNumbers.h"

#include <algorithm>
#include <new>

#include "core/Bitmap.h"
#include "picture/ColourMatch.h"

namespace pelvane {

Bytes TemplateNumbers(const QImage& picture, const QList<QRgb>& palette)
{
    if (picture.isNull() || palette.isEmpty())
        return {};
    // The decoder fills an 8-bit picture's colour table to 256 entries.
    const std::size_t width = static_cast<std::size_t>(picture.width());
    if (picture.format() == QImage::Format_Indexed8 && picture.colorTable() == palette) {
        Bytes numbers(width * static_cast<std::size_t>(picture.height()));
        for (int y = 0; y < picture.height(); ++y)
            std::copy_n(picture.constScanLine(y), width, numbers.begin() + static_cast<std::ptrdiff_t>(width * y));
        return numbers;
    }
    // The very numbers Match colours writes: each distinct colour matched
    // once, by CIEDE2000, without dithering. A picture in 32 bits is read
    // as it is; Qt gives a null picture when memory runs out converting.
    const QImage source = picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_RGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB32);
    if (source.isNull())
        throw std::bad_alloc();
    MatchedPicture matched = MatchPicture(source, palette, Dithering::None);
    return Bytes(matched.numbers.begin(), matched.numbers.end());
}

}  // namespace pelvane

#include "picture/TemplateNumbers.h"

#include <algorithm>

#include "core/Bitmap.h"

namespace pelvane {

QList<QRgb> ColourTable(const std::vector<Colour>& colours)
{
    QList<QRgb> table;
    for (const Colour& colour : colours)
        table << qRgb(colour.red, colour.green, colour.blue);
    return table;
}

Bytes TemplateNumbers(const QImage& picture, const QList<QRgb>& palette)
{
    if (picture.isNull())
        return {};
    // The decoder fills an 8-bit picture's colour table to 256 entries.
    const bool ownNumbers = picture.format() == QImage::Format_Indexed8 && picture.colorTable() == palette;
    // Qt matches each distinct colour once, to the first nearest entry,
    // without dithering.
    const QImage numbered = ownNumbers ? picture
                                       : picture.convertToFormat(QImage::Format_RGB32)
                                             .convertToFormat(QImage::Format_Indexed8, palette);
    const std::size_t width = static_cast<std::size_t>(picture.width());
    Bytes numbers(width * static_cast<std::size_t>(picture.height()));
    for (int y = 0; y < picture.height(); ++y)
        std::copy_n(numbered.constScanLine(y), width, numbers.begin() + static_cast<std::ptrdiff_t>(width * y));
    return numbers;
}

}  // namespace pelvane

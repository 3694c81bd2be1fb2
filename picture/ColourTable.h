// Our colours as Qt's: a palette as the colour table of an 8-bit picture.
#pragma once

#include <vector>

#include <QList>
#include <QRgb>

#include "core/Bitmap.h"

namespace pelvane {

inline QRgb RgbOf(const Colour& colour)
{
    return qRgb(colour.red, colour.green, colour.blue);
}

// An 8-bit picture's colour table made whole, as FullPalette makes a
// palette: black past its own entries.
inline QList<QRgb> FullColourTable(QList<QRgb> table)
{
    return FullPalette(std::move(table), qRgb(0, 0, 0));
}

// The palette's colours as a picture's colour table, made whole.
QList<QRgb> ColourTable(const std::vector<Colour>& colours);

}  // namespace pelvane

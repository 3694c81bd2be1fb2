/*
 * Turns palette colours into an 8-bit colour table, padded with black past them.
 */
#include "picture/ColourTable.h"

namespace pelvane {

QList<QRgb> ColourTable(const std::vector<Colour>& colours)
{
    QList<QRgb> table;
    for (const Colour& colour : colours)
        table << RgbOf(colour);
    return FullColourTable(std::move(table));
}

}  // namespace pelvane

// Places and sizes are given in twips: 1440 to the inch, 15 to a pixel at
// 96 dots per inch.
#pragma once

#include <QRect>

namespace pelvane {

constexpr int Pixels(int twips)
{
    return twips / 15;
}

constexpr QRect TwipRect(int left, int top, int width, int height)
{
    return QRect(Pixels(left), Pixels(top), Pixels(width), Pixels(height));
}

}  // namespace pelvane

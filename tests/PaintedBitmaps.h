// Pictures as paint programs write them, drawn in the colours of our own
// header template's palette: for the tests of Save as Texture, in the
// picture layer and through the window.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "BitmapWriter.h"
#include "tools/BitmapHeader.h"

namespace pelvane::testing {

// The template's palette, and a 256 x 256 picture drawn only in colours
// that the palette holds once, so that matching colours has one answer.
class PaintedBitmaps {
public:
    PaintedBitmaps()
    {
        const tools::Palette ramp = tools::RampPalette();
        for (const auto& entry : ramp)
            palette.push_back({entry.red, entry.green, entry.blue});
        for (std::size_t i = 0; i < palette.size(); ++i)
            if (std::count(palette.begin(), palette.end(), palette[i]) == 1)
                unique.push_back(static_cast<unsigned char>(i));
        picture.assign(256, Bytes(256));
        for (std::size_t y = 0; y < 256; ++y)
            for (std::size_t x = 0; x < 256; ++x)
                picture[y][x] = unique[(x + 3 * y) % unique.size()];
    }
    // A pixel, from the top left, painted in a colour of its own.
    struct OddPixel {
        std::size_t x, y;
        Colour colour;
    };
    // The same picture in another depth: its colours, row by row.
    Bytes TrueColour(int bitsPerPixel, const std::vector<OddPixel>& odd = {}) const
    {
        ColourPicture colours(256, std::vector<Colour>(256));
        for (std::size_t y = 0; y < 256; ++y)
            for (std::size_t x = 0; x < 256; ++x)
                colours[y][x] = palette[picture[y][x]];
        for (const OddPixel& p : odd)
            colours[p.y][p.x] = p.colour;
        return TrueColourBitmap(colours, static_cast<std::uint16_t>(bitsPerPixel));
    }
    // The picture as a PNG file, which Open BMP shows as well.
    Bytes Png() const
    {
        QImage image(256, 256, QImage::Format_RGB32);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const Colour c = palette[picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]];
                image.setPixel(x, y, qRgb(c.red, c.green, c.blue));
            }
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return Bytes(data.begin(), data.end());
    }
    // The picture with the palette turned round: other numbers, same colours.
    Bytes Reordered() const
    {
        Picture turned = picture;
        for (Bytes& row : turned)
            for (unsigned char& n : row)
                n = static_cast<unsigned char>(255 - n);
        BitmapLayout layout;
        layout.palette.assign(palette.rbegin(), palette.rend());
        return Bitmap(layout, turned);
    }

    std::vector<Colour> palette;
    Bytes unique;
    Picture picture;
};

}  // namespace pelvane::testing

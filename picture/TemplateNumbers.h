// Which entry of the header template's palette each pixel of a picture
// stands for: what the view marks and highlights.
#pragma once

#include <QImage>
#include <QList>

#include <vector>

#include "core/Bitmap.h"
#include "core/Bytes.h"
#include "picture/ColourTable.h"

namespace pelvane {

// One number per pixel, rows top first, no padding. An 8-bit picture with
// the palette's own colours gives its colour numbers, as a texture holds
// them; any other picture gives the numbers Save as Texture's Match
// colours writes (MatchPicture without dithering): a colour the palette
// holds keeps its entry, any other takes the entry nearest by CIEDE2000.
// An empty palette gives nothing. Throws std::bad_alloc when memory runs
// out.
Bytes TemplateNumbers(const QImage& picture, const QList<QRgb>& palette);

// How the windows pick out some pixels: `colours` (QImage::Format_RGB32)
// with each pixel for which `keep(p)` is true (p counts pixels from the
// top row's first) in its colour, and every other pixel a muted grey of
// its own lightness.
template <class Keep> QImage MutedExcept(const QImage& colours, Keep&& keep)
{
    QImage shown = colours.copy();
    std::size_t p = 0;
    for (int y = 0; y < shown.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x, ++p)
            if (!keep(p)) {
                const int grey = 64 + qGray(row[x]) / 4;
                row[x] = qRgb(grey, grey, grey);
            }
    }
    return shown;
}

}  // namespace pelvane

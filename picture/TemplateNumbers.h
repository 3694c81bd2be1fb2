// Which entry of the header template's palette each pixel of a picture
// stands for: what the view marks and highlights.
#pragma once

#include <QImage>
#include <QList>

#include <vector>

#include "core/Bitmap.h"
#include "core/Bytes.h"

namespace pelvane {

// The palette's colours as a picture's colour table.
QList<QRgb> ColourTable(const std::vector<Colour>& colours);

// One number per pixel, rows top first, no padding. An 8-bit picture with
// the palette's own colours gives its colour numbers, as a texture holds
// them; any other picture gives the numbers Save as Texture's Match
// colours writes (MatchPicture without dithering): a colour the palette
// holds keeps its entry, any other takes the entry nearest by CIEDE2000.
// An empty palette gives nothing.
Bytes TemplateNumbers(const QImage& picture, const QList<QRgb>& palette);

}  // namespace pelvane

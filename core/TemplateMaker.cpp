/*
 * Makes the bytes of header templates and the palettes that go into them. RampPalette computes a
 * palette from a colour wheel, and PaletteFromBitmap and PaletteFromBitmapFile take one from an
 * existing 8-bit BMP. MakeHeader lays any such palette into a file header, an information header
 * and a colour table, writing every field little-endian. OurHeaderTemplate joins MakeHeader to
 * RampPalette, and nothing here keeps state between calls.
 */
#include "core/TemplateMaker.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <stdexcept>

#include "core/FailureCode.h"
#include "core/FileReading.h"
#include "core/HeaderTemplate.h"

namespace pelvane {

namespace {

constexpr std::size_t PaletteOffset = BitmapFileHeaderSize + BitmapInfoHeaderSize;
constexpr std::size_t TemplateSize = HeaderSize;
// The colour table, four bytes for each of its PaletteSize entries, ends flush with the template,
// so the last entry MakeHeader writes starts at TemplateSize - 4.
static_assert(TemplateSize == PaletteOffset + PaletteSize * 4);

// Writes the low two bytes of value, low byte first; any higher bits are dropped.
void Put16(Bytes& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<unsigned char>(value);
    out[at + 1] = static_cast<unsigned char>(value >> 8);
}

void Put32(Bytes& out, std::size_t at, std::uint32_t value)
{
    // Two little-endian halves make a little-endian 32-bit field.
    Put16(out, at, value);
    Put16(out, at + 2, value >> 16);
}

// A colour on the wheel at `hue` (0..1), fully saturated.
void Hue(double hue, double& r, double& g, double& b)
{
    // Each channel is a triangle over h in 0..6. For hue 0, red gets |0 - 3| - 1 = 2, clamped to
    // 1, while green (x = 4) and blue (x = 2) get 0. For hue 1/6, h = 1 gives red 1, green 1 and
    // blue 0, a yellow.
    const double h = hue * 6.0;
    const auto channel = [h](double offset) {
        const double x = std::fmod(h + offset, 6.0);
        return std::clamp(std::abs(x - 3.0) - 1.0, 0.0, 1.0);
    };
    r = channel(0.0);
    g = channel(4.0);
    b = channel(2.0);
}

}  // namespace

TemplatePalette RampPalette()
{
    TemplatePalette palette{};
    for (int ramp = 0; ramp < 16; ++ramp) {
        double r = 1, g = 1, b = 1;
        // Ramp 0 keeps white as its colour, so its shades are greys. Ramps 1 to 15 take hues 0,
        // 1/15 .. 14/15 and never reach 1, which would repeat red.
        if (ramp > 0)
            Hue((ramp - 1) / 15.0, r, g, b);
        for (int shade = 0; shade < 16; ++shade) {
            // The first ten shades darken the pure colour towards black, the
            // last six lighten it towards white, so each ramp has a full tone.
            const double t = shade / 15.0;
            const double dark = std::min(1.0, t / 0.6);
            // Colour ramps stop 0.8 of the way to white. Shade 15 of pure red has t = 1, dark 1
            // and light 0.8, giving red 255 and green and blue lround(0.8 * 255) = 204, while
            // shade 15 of the grey ramp is 255, white. Shade 0 is black in every ramp, since dark
            // is 0.
            const double light = std::max(0.0, (t - 0.6) / 0.4) * (ramp > 0 ? 0.8 : 1.0);
            const auto level = [&](double c) {
                const double v = c * dark + (1.0 - c * dark) * light;
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            };
            palette[RampIndex(ramp, shade)] = {level(r), level(g), level(b)};
        }
    }
    return palette;
}

TemplatePalette PaletteFromBitmap(const Bytes& bmp)
{
    const BitmapInfo info = ReadBitmapHeader(bmp);
    if (info.bitsPerPixel != 8)
        throw FailureCode(NotAPicture, "it has " + std::to_string(info.bitsPerPixel)
                                           + " bits a pixel, not 8, and so no 256-colour palette");
    const std::vector<Colour> full = FullPalette(info.palette);
    TemplatePalette palette;
    // FullPalette's list is copied entry by entry; by the header's rule, entries the file does not
    // list come out black.
    std::copy(full.begin(), full.end(), palette.begin());
    return palette;
}

Bytes MakeHeader(int width, int height, const TemplatePalette& palette)
{
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536)
        throw std::invalid_argument("width and height must be from 1 to 65536");
    // The product is taken in 64 bits, so even 65536 x 65536 cannot overflow before the check
    // against the 32-bit file size field.
    const std::uint64_t pixelBytes = std::uint64_t{TextureRowBytes(width)} * static_cast<std::uint64_t>(height);
    if (pixelBytes + TemplateSize > 0xFFFFFFFFu)
        throw std::invalid_argument("the picture is too large for a BMP file");

    // The buffer starts zeroed, so the reserved bytes 6 to 9 and the fourth byte of every palette
    // entry stay 0.
    Bytes header(TemplateSize, 0);
    header[0] = 'B';
    header[1] = 'M';
    Put32(header, 2, static_cast<std::uint32_t>(TemplateSize + pixelBytes));
    Put32(header, 10, static_cast<std::uint32_t>(TemplateSize));  // where the pixels start
    Put32(header, BitmapFileHeaderSize, static_cast<std::uint32_t>(BitmapInfoHeaderSize));
    Put32(header, BitmapFileHeaderSize + 4, static_cast<std::uint32_t>(width));
    // A positive height marks the rows as bottom-up.
    Put32(header, BitmapFileHeaderSize + 8, static_cast<std::uint32_t>(height));  // bottom-up
    Put16(header, BitmapFileHeaderSize + 12, 1);                 // planes
    Put16(header, BitmapFileHeaderSize + 14, 8);                 // bits a pixel
    Put32(header, BitmapFileHeaderSize + 16, 0);                 // no compression
    Put32(header, BitmapFileHeaderSize + 20, static_cast<std::uint32_t>(pixelBytes));
    // 2835 pixels a metre.
    Put32(header, BitmapFileHeaderSize + 24, 2835);              // 72 dots an inch
    Put32(header, BitmapFileHeaderSize + 28, 2835);
    Put32(header, BitmapFileHeaderSize + 32, 256);               // colours used
    Put32(header, BitmapFileHeaderSize + 36, 256);               // colours important
    for (int i = 0; i < 256; ++i) {
        // Each entry is stored blue, green, red, then the zero byte left from the fill.
        const std::size_t at = PaletteOffset + 4 * static_cast<std::size_t>(i);
        header[at] = palette[static_cast<std::size_t>(i)].blue;
        header[at + 1] = palette[static_cast<std::size_t>(i)].green;
        header[at + 2] = palette[static_cast<std::size_t>(i)].red;
    }
    return header;
}

TemplatePalette PaletteFromBitmapFile(const std::string& path)
{
    // A failure to read the file propagates as it is. Only a NotAPicture failure from the parse
    // gets the path put in front; other failure codes are rethrown unchanged.
    const Bytes file = ReadWholeFile(path);
    try {
        return PaletteFromBitmap(file);
    } catch (const FailureCode& failure) {
        if (failure.Number != NotAPicture)
            throw;
        throw FailureCode(NotAPicture, path + " is not an 8-bit palette BMP: " + failure.Description);
    }
}

Bytes OurHeaderTemplate()
{
    return MakeHeader(256, 256, RampPalette());
}

}  // namespace pelvane

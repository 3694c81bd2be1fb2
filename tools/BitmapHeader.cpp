/*
 * Builds and reads the 1078-byte header template of an 8-bit bitmap: a 14-byte file header, a
 * 40-byte information header and 256 four-byte palette entries. RampPalette makes a palette of its
 * own, PaletteFromBitmap takes one from an 8-bit BMP, and MakeHeader writes either into a header
 * for a given picture size. Every field is little-endian and goes through the byte helpers below.
 * PaletteFromBitmap and MakeHeader throw std::invalid_argument with a readable reason on input
 * they refuse.
 */
#include "tools/BitmapHeader.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pelvane::tools {

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr int PaletteOffset = FileHeaderSize + InfoHeaderSize;
constexpr int TemplateSize = PaletteOffset + 256 * 4;  // 1078

// The low byte comes first; bits above the lowest 16 are dropped, which is why Put32 passes value
// >> 16 for the upper half.
void Put16(Bytes& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<unsigned char>(value);
    out[at + 1] = static_cast<unsigned char>(value >> 8);
}

void Put32(Bytes& out, std::size_t at, std::uint32_t value)
{
    Put16(out, at, value);
    Put16(out, at + 2, value >> 16);
}

std::uint32_t Get32(const Bytes& in, std::size_t at)
{
    // The top byte is widened to 32 unsigned bits before its shift, so a byte of 128 or more does
    // not land in int's sign bit; the caller must have checked that four bytes exist at `at`.
    return in[at] | (in[at + 1] << 8) | (in[at + 2] << 16) | (static_cast<std::uint32_t>(in[at + 3]) << 24);
}

// A colour on the wheel at `hue` (0..1), fully saturated.
void Hue(double hue, double& r, double& g, double& b)
{
    // Each channel is a trapezoid over the six sixths of the wheel, shifted by 0, 4 or 2 sixths:
    // at hue 0 red is 1 and the others 0, and at hue 1/6 (h = 1) red and green are both 1, giving
    // yellow. Hue must not be negative, since fmod keeps the sign.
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

Palette RampPalette()
{
    Palette palette{};
    for (int ramp = 0; ramp < 16; ++ramp) {
        double r = 1, g = 1, b = 1;
        // Ramp 0 keeps white as its base and so runs through the greys; ramps 1 to 15 take hues 0
        // to 14/15, so red is not repeated at hue 1.
        if (ramp > 0)
            Hue((ramp - 1) / 15.0, r, g, b);
        for (int shade = 0; shade < 16; ++shade) {
            // The first ten shades darken the pure colour towards black, the
            // last six lighten it towards white, so each ramp has a full tone.
            const double t = shade / 15.0;
            const double dark = std::min(1.0, t / 0.6);
            // Lightening starts only after shade 9 (t = 0.6), where dark reaches 1 and the pure
            // colour stands; the grey ramp reaches white at shade 15, but a coloured ramp stops
            // 0.8 of the way, so a channel of 0 ends at 204.
            const double light = std::max(0.0, (t - 0.6) / 0.4) * (ramp > 0 ? 0.8 : 1.0);
            const auto level = [&](double c) {
                // Grey shade 3, for example: t = 0.2, dark = 1/3, light = 0, so each channel is
                // lround(85.0) = 85.
                const double v = c * dark + (1.0 - c * dark) * light;
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            };
            palette[RampIndex(ramp, shade)] = {level(r), level(g), level(b)};
        }
    }
    return palette;
}

Palette PaletteFromBitmap(const Bytes& bmp)
{
    if (bmp.size() < PaletteOffset || bmp[0] != 'B' || bmp[1] != 'M')
        throw std::invalid_argument("it is not a BMP file");
    const std::uint32_t infoSize = Get32(bmp, FileHeaderSize);
    if (infoSize < InfoHeaderSize)
        throw std::invalid_argument("its information header is of an old kind without a 4-byte palette");
    const int bitCount = bmp[FileHeaderSize + 14] | (bmp[FileHeaderSize + 15] << 8);
    if (bitCount != 8)
        throw std::invalid_argument("it has " + std::to_string(bitCount)
                                    + " bits a pixel, not 8, and so no 256-colour palette");
    std::uint32_t colours = Get32(bmp, FileHeaderSize + 32);
    // A count of 0 stands for the full 256, and one above 256 is read as 256 too.
    if (colours == 0 || colours > 256)
        colours = 256;
    const std::size_t start = FileHeaderSize + static_cast<std::size_t>(infoSize);
    // Dividing what remains by 4, rather than adding 4 * colours to start, keeps the check from
    // overflowing: a 1078-byte file with a 40-byte information header has 1024 bytes left, room
    // for 256 entries.
    if (start > bmp.size() || (bmp.size() - start) / 4 < colours)
        throw std::invalid_argument("it ends inside its palette");

    Palette palette{};  // colours the file does not list stay black
    for (std::uint32_t i = 0; i < colours; ++i) {
        const std::size_t at = start + 4 * i;
        palette[i] = {bmp[at + 2], bmp[at + 1], bmp[at]};
    }
    return palette;
}

Bytes MakeHeader(int width, int height, const Palette& palette)
{
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536)
        throw std::invalid_argument("width and height must be from 1 to 65536");
    // Rows are padded to a multiple of 4 bytes, so width 257 takes 260. A 256 x 256 picture gives
    // a file size of 65536 + 1078 = 66614, while 65536 x 65536 needs 2^32 pixel bytes and is
    // refused below.
    const std::uint64_t rowSize = (static_cast<std::uint64_t>(width) + 3) / 4 * 4;
    const std::uint64_t pixelBytes = rowSize * static_cast<std::uint64_t>(height);
    if (pixelBytes + TemplateSize > 0xFFFFFFFFu)
        throw std::invalid_argument("the picture is too large for a BMP file");

    // Starts all zero, so the fourth byte of each palette entry stays 0.
    Bytes header(TemplateSize, 0);
    header[0] = 'B';
    header[1] = 'M';
    Put32(header, 2, static_cast<std::uint32_t>(TemplateSize + pixelBytes));
    Put32(header, 10, TemplateSize);                       // where the pixels start
    Put32(header, FileHeaderSize, InfoHeaderSize);
    Put32(header, FileHeaderSize + 4, static_cast<std::uint32_t>(width));
    Put32(header, FileHeaderSize + 8, static_cast<std::uint32_t>(height));  // bottom-up
    Put16(header, FileHeaderSize + 12, 1);                 // planes
    Put16(header, FileHeaderSize + 14, 8);                 // bits a pixel
    Put32(header, FileHeaderSize + 16, 0);                 // no compression
    Put32(header, FileHeaderSize + 20, static_cast<std::uint32_t>(pixelBytes));
    Put32(header, FileHeaderSize + 24, 2835);              // 72 dots an inch
    Put32(header, FileHeaderSize + 28, 2835);
    Put32(header, FileHeaderSize + 32, 256);               // colours used
    Put32(header, FileHeaderSize + 36, 256);               // colours important
    for (int i = 0; i < 256; ++i) {
        const std::size_t at = PaletteOffset + 4 * static_cast<std::size_t>(i);
        header[at] = palette[static_cast<std::size_t>(i)].blue;
        header[at + 1] = palette[static_cast<std::size_t>(i)].green;
        header[at + 2] = palette[static_cast<std::size_t>(i)].red;
    }
    return header;
}

}  // namespace pelvane::tools

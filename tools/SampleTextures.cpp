/*
 * Draws sample textures as 8-bit palette numbers: ten aircraft slots, each a pattern with the
 * slot's digit on top, and one ground texture, each SampleSide pixels square. Patterns are
 * functions of (x, y) counted from the top. Canvas stores them bottom row first, the row order of
 * the bitmaps MakeHeader describes, and picks every colour as a shade of a ramp through RampIndex.
 */
#include "tools/SampleTextures.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "tools/BitmapHeader.h"

namespace pelvane::tools {

namespace {

// These are ramp numbers as RampPalette lays them out: 0 is the grey ramp, and ramp n has hue (n -
// 1)/15 of the wheel, so Blue, 10, sits at 9/15, or 216 degrees.
enum Ramp { Grey = 0, Red = 1, Orange = 2, Yellow = 3, Green = 5, Teal = 7, Blue = 10, Purple = 12 };

class Canvas {
public:
    Canvas() : pixels_(SampleSide * SampleSide, 0) {}
    // (x, y) with y counted from the top, as one draws.
    void Set(int x, int y, std::uint8_t index)
    {
        // Points off the canvas are dropped, so a drawing may run past its edges; y = 0 lands in
        // the last stored row.
        if (x >= 0 && y >= 0 && x < SampleSide && y < SampleSide)
            pixels_[static_cast<std::size_t>((SampleSide - 1 - y) * SampleSide + x)] = index;
    }
    template <class F> void Fill(F colourAt)
    {
        for (int y = 0; y < SampleSide; ++y)
            for (int x = 0; x < SampleSide; ++x)
                Set(x, y, colourAt(x, y));
    }
    Bytes Take() { return std::move(pixels_); }

private:
    Bytes pixels_;
};

// 5 x 7 glyphs of the digits, one row a byte, bit 4 leftmost.
constexpr std::array<std::array<std::uint8_t, 7>, 10> Digits = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
}};

// The digit on a light plate in the middle, so every slot can be told apart.
void DrawDigit(Canvas& canvas, int digit)
{
    // With scale 12 the glyph is 60 x 84 pixels with its top-left at (98, 86), centring it on
    // (128, 128), and the plate reaches 10 pixels beyond it; `digit` must be 0 to 9.
    constexpr int scale = 12, left = 128 - 5 * scale / 2, top = 128 - 7 * scale / 2;
    for (int y = top - 10; y < top + 7 * scale + 10; ++y)
        for (int x = left - 10; x < left + 5 * scale + 10; ++x)
            canvas.Set(x, y, RampIndex(Grey, 15));
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
            if (Digits[static_cast<std::size_t>(digit)][static_cast<std::size_t>(row)] & (0x10 >> col))
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        canvas.Set(left + col * scale + dx, top + row * scale + dy, RampIndex(Grey, 1));
}

int Shade(double t)  // 0..1 to a shade that stays clear of black and white
{
    // Only the fraction of t counts, so patterns repeat; results run from 3 to 14, and 0.5 gives
    // lround(5.5) = 6, or shade 9.
    return 3 + static_cast<int>(std::lround(std::fmod(std::abs(t), 1.0) * 11));
}

}  // namespace

Bytes AircraftTexture(int slot)
{
    if (slot < 0 || slot > 9)
        throw std::out_of_range("an aircraft has slots 0 to 9");
    Canvas canvas;
    const double pi = std::acos(-1.0);
    switch (slot) {
    case 0:  // fuselage stripes
        // Bands 32 rows tall alternate blue and grey, and within each the shade climbs from 4 to
        // 14 as y % 32 / 3 goes from 0 to 10.
        canvas.Fill([](int, int y) { return RampIndex(y / 32 % 2 ? Blue : Grey, 4 + y % 32 / 3); });
        break;
    case 1:  // checkerboard
        canvas.Fill([](int x, int y) { return (x / 32 + y / 32) % 2 ? RampIndex(Red, 9) : RampIndex(Grey, 14); });
        break;
    case 2:  // rings
        canvas.Fill([](int x, int y) {
            const double r = std::hypot(x - 127.5, y - 127.5);
            return RampIndex(Green, Shade(r / 40));
        });
        break;
    case 3:  // diagonal stripes
        canvas.Fill([](int x, int y) { return RampIndex((x + y) / 24 % 2 ? Yellow : Purple, 9); });
        break;
    case 4:  // sky gradient
        // The shade drops by one every 17 rows down, and columns where x is a multiple of 64 sit
        // one shade lower.
        canvas.Fill([](int x, int y) { return RampIndex(Teal, 15 - y / 17 - (x % 64 == 0)); });
        break;
    case 5:  // roundel
        canvas.Fill([](int x, int y) {
            const double r = std::hypot(x - 127.5, y - 127.5);
            return r < 40 ? RampIndex(Red, 9) : r < 80 ? RampIndex(Grey, 15) : r < 120 ? RampIndex(Blue, 8)
                                                                                       : RampIndex(Grey, 6);
        });
        break;
    case 6:  // chevrons
        canvas.Fill([](int x, int y) { return RampIndex((y + std::abs(x - 128)) / 20 % 2 ? Orange : Grey, 9); });
        break;
    case 7:  // riveted panels
        canvas.Fill([](int x, int y) {
            if (x % 64 == 0 || y % 48 == 0)
                return RampIndex(Grey, 2);
            if (x % 64 == 4 && y % 8 == 4)
                return RampIndex(Grey, 13);
            // Seams run every 64 columns and 48 rows, rivets sit 4 pixels into each panel every 8
            // rows, and the panel shade cycles through 8, 9 and 10.
            return RampIndex(Grey, 8 + (x / 64 + y / 48) % 3);
        });
        break;
    case 8:  // waves
        canvas.Fill([pi](int x, int y) {
            return RampIndex(Blue, Shade(0.5 + 0.5 * std::sin((x + 20 * std::sin(y * pi / 32)) * pi / 32)));
        });
        break;
    case 9:  // sunburst
        canvas.Fill([pi](int x, int y) {
            const double a = std::atan2(y - 127.5, x - 127.5);
            // atan2 gives an angle in (-pi, pi], so (a + pi)/(pi/8) splits the circle into 16
            // wedges of alternating colour.
            return RampIndex(static_cast<int>(std::floor((a + pi) / (pi / 8))) % 2 ? Yellow : Orange, 10);
        });
        break;
    }
    DrawDigit(canvas, slot);
    return canvas.Take();
}

Bytes GroundTexture()
{
    Canvas canvas;
    // Fields and a runway, as the simulator's ground textures show.
    canvas.Fill([](int x, int y) {
        // Pixels within 13 of the diagonal x = y form the runway; its centre line, where x == y,
        // is white where x / 8 is odd, giving dashes 8 pixels long.
        if (std::abs(x - y) < 14)
            return std::abs(x - y) < 1 && x / 8 % 2 ? RampIndex(Grey, 15) : RampIndex(Grey, 5);
        // Because 3 is odd, the field colour follows the parity of x / 64 + y / 64, a checkerboard
        // of 64-pixel fields, each speckled with shades 6 to 10.
        return RampIndex(((x / 64) * 3 + y / 64) % 2 ? Green : Yellow, 6 + (x * 7 + y * 3) % 5);
    });
    return canvas.Take();
}

}  // namespace pelvane::tools

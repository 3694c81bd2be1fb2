// The header template maker: headers of every size, our palette, and a
// palette taken from a bitmap.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/FailureCode.h"
#include "core/HeaderTemplate.h"
#include "tools/BitmapHeader.h"
#include "BitmapWriter.h"

using namespace pelvane::tools;
using pelvane::Bytes;
using pelvane::testing::Field32;

namespace {

TEST(HeaderTemplate, DefaultIsA256By256EightBitBitmapHeader)
{
    // MakeHeader gives the whole template: a 14-byte file header, a 40-byte information header and
    // 256 four-byte palette entries, 1078 bytes in all.
    const auto header = MakeHeader(256, 256, RampPalette());
    ASSERT_EQ(header.size(), pelvane::HeaderSize);
    // The file and information headers, written out by hand.
    const Bytes expected = {
        'B', 'M', 0x36, 0x04, 0x01, 0x00,  // file size 66614
        0, 0, 0, 0,                        // reserved
        0x36, 0x04, 0, 0,                  // pixels at 1078
        40, 0, 0, 0,                       // information header size
        0, 1, 0, 0, 0, 1, 0, 0,            // 256 x 256, bottom-up
        1, 0, 8, 0,                        // one plane, 8 bits a pixel
        0, 0, 0, 0,                        // no compression
        0, 0, 1, 0,                        // 65536 pixel bytes
        0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0,  // 2835 dots a metre
        0, 1, 0, 0, 0, 1, 0, 0,            // 256 colours
    };
    // Only the first 54 bytes, the two headers, are compared here; the palette after them is
    // checked in OurPaletteHasItsRamps.
    EXPECT_EQ(Bytes(header.begin(), header.begin() + 54), expected);
}

TEST(HeaderTemplate, OtherSizesPadTheirRows)
{
    struct Case {
        int width, height;
        std::uint32_t fileSize, pixelBytes;
    };
    // Rows are padded to 4 bytes: 30 pixels take 32, 1078 + 320 = 1398.
    const Case cases[] = {
        {1, 10, 1118, 40},   {2, 10, 1118, 40},       {3, 10, 1118, 40},           {4, 10, 1118, 40},
        {5, 10, 1158, 80},   {30, 10, 1398, 320},     {1, 1, 1082, 4},             {65536, 1, 66614, 65536},
        {1, 65536, 263222, 262144}, {65536, 65535, 4294902838u, 4294901760u},
    };
    // The last case is the largest that still fits: 65536 x 65535 = 4294901760 pixel bytes, plus
    // 1078 is 4294902838, just under 2^32.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Bytes header = MakeHeader(c.width, c.height, RampPalette());
        ASSERT_EQ(header.size(), 1078u);
        // Offsets 2, 18, 22 and 34 hold the file size, the width, the height and the count of
        // pixel bytes.
        EXPECT_EQ(Field32(header, 2), c.fileSize);
        EXPECT_EQ(Field32(header, 18), static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(Field32(header, 22), static_cast<std::uint32_t>(c.height));
        EXPECT_EQ(Field32(header, 34), c.pixelBytes);
    }
}

TEST(HeaderTemplate, RefusesSizesNoBitmapHas)
{
    struct Case {
        int width, height;
        const char* reason;
    };
    const char* range = "width and height must be from 1 to 65536";
    // 65536 x 65536 passes the range check, but its 4294967296 pixel bytes do not fit a 32-bit
    // size field, so it has a reason of its own.
    const Case cases[] = {
        {0, 10, range},     {10, 0, range},     {-1, 10, range},
        {65537, 1, range},  {1, 65537, range},  {65536, 65536, "the picture is too large for a BMP file"},
    };
    for (const Case& c : cases) {
        try {
            MakeHeader(c.width, c.height, RampPalette());
            // Reached only when MakeHeader returned. An exception other than invalid_argument is
            // not caught here, and gtest fails the test for it.
            ADD_FAILURE() << c.width << " x " << c.height << " was made";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.reason) << c.width << " x " << c.height;
        }
    }
}

// Entries of our palette, worked out by hand from its ramps: ten shades
// from black to the pure colour, then six towards white (80% of the way).
TEST(HeaderTemplate, OurPaletteHasItsRamps)
{
    struct Case {
        int ramp, shade;
        std::uint8_t red, green, blue;
    };
    // Ramp 0 shade 5 is 255 * 5 / 9 = 141.7, rounded to 142. Ramp 1 shade 12 is three of the six
    // steps towards 80% white: 0.4 * 255 = 102 for green and blue.
    const Case cases[] = {
        {0, 0, 0, 0, 0},         {0, 1, 28, 28, 28},       {0, 5, 142, 142, 142},   {0, 9, 255, 255, 255},
        {0, 15, 255, 255, 255},  {1, 3, 85, 0, 0},         {1, 9, 255, 0, 0},       {1, 12, 255, 102, 102},
        {1, 15, 255, 204, 204},  {2, 9, 255, 102, 0},      {6, 9, 0, 255, 0},       {10, 9, 0, 102, 255},
        {11, 9, 0, 0, 255},      {15, 9, 255, 0, 102},     {15, 15, 255, 204, 224},
    };
    const Palette palette = RampPalette();
    for (const Case& c : cases) {
        // RampIndex is ramp * 16 + shade, as the two checks after the loop pin down: ramp 1 shade
        // 0 is 16, and ramp 15 shade 15 is 255.
        const Colour e = palette[RampIndex(c.ramp, c.shade)];
        EXPECT_EQ((std::vector<int>{e.red, e.green, e.blue}), (std::vector<int>{c.red, c.green, c.blue}))
            << "ramp " << c.ramp << " shade " << c.shade;
    }
    EXPECT_EQ(RampIndex(15, 15), 255);
    EXPECT_EQ(RampIndex(1, 0), 16);
    // In the header, blue first.
    const Bytes header = MakeHeader(256, 256, palette);
    // Entry 41 is ramp 2 shade 9 (red 255, green 102, blue 0), found at offset 54 + 164 and stored
    // as blue, green, red and a zero byte.
    EXPECT_EQ(Bytes(header.begin() + 54 + 4 * 41, header.begin() + 54 + 4 * 42), (Bytes{0, 102, 255, 0}));
}

TEST(HeaderTemplate, PaletteComesBackFromABitmap)
{
    Palette palette{};
    for (int i = 0; i < 256; ++i)
        palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7};
    auto bmp = MakeHeader(4, 1, palette);
    // Four pixel bytes make the 4 x 1 bitmap complete, since a 4-byte row needs no padding.
    bmp.insert(bmp.end(), {1, 2, 3, 4});
    const Palette back = PaletteFromBitmap(bmp);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(back[static_cast<std::size_t>(i)].red, i);
        EXPECT_EQ(back[static_cast<std::size_t>(i)].green, 255 - i);
        EXPECT_EQ(back[static_cast<std::size_t>(i)].blue, 7);
    }
}

TEST(HeaderTemplate, RefusesWhatIsNotAnEightBitPaletteBitmap)
{
    auto trueColour = MakeHeader(4, 4, RampPalette());
    // Offset 28 holds the bits per pixel; 24 makes this a true-colour bitmap.
    trueColour[28] = 24;
    auto cut = MakeHeader(4, 4, RampPalette());
    // A file of 500 bytes ends inside the palette, which runs to byte 1077.
    cut.resize(500);
    const Bytes notBmp(2000, 'x');
    // Each of the three must throw FailureCode, not the invalid_argument that MakeHeader throws.
    for (const auto& bytes : {trueColour, cut, notBmp})
        EXPECT_THROW(PaletteFromBitmap(bytes), pelvane::FailureCode);
}

}  // namespace

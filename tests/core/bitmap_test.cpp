// The bitmap reader: bitmaps as paint programs write them, read to colour
// numbers laid out as a texture; malformed files refused with the reason;
// and a palette of fewer than 256 entries made whole.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Bitmap.h"
#include "tools/BitmapHeader.h"
#include "BitmapWriter.h"
#include "core/FailureCode.h"
#include "core/HeaderTemplate.h"
#include "TempFolder.h"
#include "TestPalette.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

// 5 x 3, so that every row of the texture has 3 bytes of padding.
const Picture Numbers = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}};

// Forwards to LayoutOf with 8 bits per pixel, reordering the arguments so that a test can name
// only the header size and rely on the defaults: bottom-up, uncompressed, a palette of 256
// entries.
BitmapLayout Layout(std::size_t infoHeaderSize, bool topDown = false, std::uint32_t compression = BiRgb,
                    std::size_t colours = 256)
{
    return LayoutOf(infoHeaderSize, 8, compression, colours, topDown);
}

// A 5 x 3 bitmap of `bits` per pixel with zero pixels.
BitmapLayout DepthLayout(std::uint16_t bits, std::uint32_t compression = BiRgb, std::size_t colours = 0)
{
    // Goes through Layout and then overwrites the depth. With the default of 0 colours, a 16-, 24-
    // or 32-bit layout carries no palette, which is why the depth table below expects 0 palette
    // entries for these.
    BitmapLayout layout = Layout(40, false, compression, colours);
    layout.width = 5;
    layout.height = 3;
    layout.bitsPerPixel = bits;
    return layout;
}

// Each row is rounded up to a whole number of 32-bit words. At 24 bits and width 5 that is (120 +
// 31) / 32 * 4 = 16 bytes, so 48 bytes for 3 rows. Those 48 bytes are the size the "pixels start
// at the end" refusal names.
Bytes Zeros(const BitmapLayout& layout)
{
    const std::size_t stride = (static_cast<std::size_t>(layout.width) * layout.bitsPerPixel + 31) / 32 * 4;
    return Bytes(stride * static_cast<std::size_t>(layout.height), 0);
}

// An RLE8 file 5 x 3 with a stream written by hand.
Bytes Rle8File(const Bytes& stream)
{
    // Layout's default palette of 256 entries puts the stream at byte 14 + 40 + 1024 = 1078. Every
    // RLE8 refusal below counts its command bytes from there.
    BitmapLayout layout = Layout(40, false, BiRle8);
    layout.width = 5;
    layout.height = 3;
    return BitmapFile(layout, stream);
}

// The colour numbers PaintPixels gives an 8-bit bitmap, laid out as a
// texture: rows bottom-up, each padded to four bytes with 0.
Bytes PaintedTexture(const Bytes& file, const BitmapInfo& info)
{
    // Rounds the width up to a multiple of 4, so width 5 gives 8 bytes per row.
    const std::size_t rowBytes = (static_cast<std::size_t>(info.width) + 3) / 4 * 4;
    Bytes texture(rowBytes * static_cast<std::size_t>(info.height), 0);
    // The target starts at the texture's last row and steps back one row at a time. Whatever
    // PaintPixels writes first lands at the end of the texture, and the picture's bottom row lands
    // in row 0. The height must be at least 1, as every bitmap read here has.
    const auto lastRow = static_cast<std::ptrdiff_t>(rowBytes * (static_cast<std::size_t>(info.height) - 1));
    PaintPixels(file, info, {texture.data() + lastRow, -static_cast<std::ptrdiff_t>(rowBytes)});
    return texture;
}

// Expects ReadBitmapInfo to fail with NotAPicture and hands back the failure's description, so
// that tests can compare the exact wording of each refusal.
std::string Refusal(const Bytes& file)
{
    const FailureCode failure = FailureOf([&] { ReadBitmapInfo(file); });
    EXPECT_EQ(failure.Number, NotAPicture);
    return failure.Description;
}

// ---- bitmaps read right ----

// 5 x 2, 8 bits, 2 palette entries, bottom-up, padding bytes 0xAA.
const Bytes HandFile = {
    'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,                    // file header
    40, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0,     // information header
    16, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
    0x30, 0x20, 0x10, 0, 0xF0, 0xE0, 0xD0, 0,                          // palette, blue first
    1, 1, 0, 0, 0, 0xAA, 0xAA, 0xAA,                                   // bottom row
    0, 1, 1, 0, 1, 0xAA, 0xAA, 0xAA,                                   // top row
};
// The file's 0xAA padding does not appear here. Each texture row is 8 bytes, with the bottom row
// first and its padding 0.
const Bytes HandTexture = {1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0};

// A pixel offset of 62 is 14 + 40 + 2 × 4 palette bytes, and a stride of 8 is width 5 rounded up
// to 4.
TEST(BitmapTest, ReadsAFileWrittenByHand)
{
    const BitmapInfo info = ReadBitmapInfo(HandFile);
    EXPECT_EQ(info.infoHeaderSize, 40u);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 2);
    EXPECT_FALSE(info.topDown);
    EXPECT_EQ(info.bitsPerPixel, 8);
    EXPECT_EQ(info.compression, BiRgb);
    // Palette entries are stored blue, green, red, so the bytes 0x30 0x20 0x10 read as a Colour of
    // {0x10, 0x20, 0x30}.
    EXPECT_EQ(info.palette, (std::vector<Colour>{{0x10, 0x20, 0x30}, {0xD0, 0xE0, 0xF0}}));
    EXPECT_EQ(info.pixelOffset, 62u);
    EXPECT_EQ(info.stride, 8u);
    EXPECT_EQ(PaintedTexture(HandFile, info), HandTexture);

    // The test bitmaps below come from the same writer.
    BitmapLayout layout = Layout(40);
    // Rebuilds HandFile from the palette just read and rows given top row first. Matching byte for
    // byte shows that BitmapFile and Uncompressed write the same layout the hand-written bytes
    // have.
    layout.palette = info.palette;
    layout.width = 5;
    layout.height = 2;
    EXPECT_EQ(BitmapFile(layout, Uncompressed({{0, 1, 1, 0, 1}, {1, 1, 0, 0, 0}}, false, 0xAA)), HandFile);
}

// One well-formed file, the layout it was written with for comparing header fields, and the
// texture its pixels must give.
struct Variant {
    const char* name;
    BitmapLayout layout;
    Bytes file;
    Bytes texture;
};

std::vector<Variant> Variants()
{
    // The picture with repeated numbers gives the RLE8 variant runs as well as single pixels to
    // encode.
    const Picture runs = {{4, 4, 4, 4, 4}, {1, 2, 3, 9, 9}, {7, 8, 7, 7, 6}};
    const Picture twoColours = {{0, 1, 1, 0, 1}, {1, 0, 0, 1, 1}, {1, 1, 1, 1, 0}};
    std::vector<Variant> variants;
    // The file and the expected texture come from the same picture, so each variant checks that
    // reading undoes writing.
    const auto add = [&](const char* name, const BitmapLayout& layout, const Picture& picture) {
        variants.push_back({name, layout, Bitmap(layout, picture), Texture(picture)});
    };
    add("40-byte header", Layout(40), Numbers);
    add("12-byte OS/2 header", Layout(12), Numbers);
    add("52-byte header", Layout(52), Numbers);
    add("56-byte header", Layout(56), Numbers);
    add("108-byte header", Layout(108), Numbers);
    add("124-byte header", Layout(124), Numbers);
    add("top-down", Layout(40, true), Numbers);
    add("top-down, 124-byte header", Layout(124, true), Numbers);
    add("palette of 2 entries", Layout(40, false, BiRgb, 2), twoColours);
    add("RLE8", Layout(40, false, BiRle8), runs);
    add("RLE8, 124-byte header", Layout(124, false, BiRle8), Numbers);
    // Many paint programs write 0 as "colours used": all 256 entries.
    variants.push_back({"colours used 0", Layout(40), With32(Bitmap(Layout(40), Numbers), 46, 0), Texture(Numbers)});
    variants.push_back({"colours used 0, 124-byte header", Layout(124), With32(Bitmap(Layout(124), Numbers), 46, 0),
                        Texture(Numbers)});
    variants.push_back({"colours used 0, RLE8", Layout(40, false, BiRle8),
                        With32(Bitmap(Layout(40, false, BiRle8), runs), 46, 0), Texture(runs)});
    // 0xEE padding in the file must not reach the texture, whose padding is always 0.
    variants.push_back({"padding bytes not 0", Layout(40), BitmapFile(DepthLayout(8, BiRgb, 256), Uncompressed(Numbers, false, 0xEE)),
                        Texture(Numbers)});
    // Rows from the bottom: 2 x 7, absolute 1 2 3, end of line; 5, delta
    // 2 right 1 up; 2 x 9, end of bitmap.
    variants.push_back({"RLE8 written by hand", Layout(40, false, BiRle8),
                        Rle8File({2, 7, 0, 3, 1, 2, 3, 0, 0, 0, 1, 5, 0, 2, 2, 1, 2, 9, 0, 1}),
                        {7, 7, 1, 2, 3, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 0, 0, 0}});
    return variants;
}

TEST(BitmapTest, EveryVariantGivesTheTexture)
{
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.name);
        // Both entry points must agree: IsWellFormedBitmap accepts exactly what ReadBitmapInfo
        // reads without failing.
        EXPECT_TRUE(IsWellFormedBitmap(v.file));
        const BitmapInfo info = ReadBitmapInfo(v.file);
        EXPECT_EQ(info.infoHeaderSize, v.layout.infoHeaderSize);
        EXPECT_EQ(info.topDown, v.layout.topDown);
        EXPECT_EQ(info.compression, v.layout.compression);
        EXPECT_EQ(info.palette, v.layout.palette);
        EXPECT_EQ(PaintedTexture(v.file, info), v.texture);
    }
}

// Width 256 is already a multiple of 4, so the rows need no padding. Since both file and texture
// keep the bottom row first, the texture is exactly the bytes after the header.
TEST(BitmapTest, AStandardBitmapGivesTheBytesAfterItsHeader)
{
    const Bytes header = tools::MakeHeader(256, 256, tools::RampPalette());
    Bytes file = header;
    const Bytes texture = Counting(256 * 256, 3);
    file.insert(file.end(), texture.begin(), texture.end());

    EXPECT_EQ(PaintedTexture(file, ReadBitmapInfo(file)), texture);

    // ReadBitmapHeader accepts the header without its pixels, while ReadBitmapInfo refuses the
    // same bytes, as the last check shows. 1078 is 14 + 40 + 256 × 4.
    const BitmapInfo info = ReadBitmapHeader(header);
    EXPECT_EQ(info.pixelOffset, 1078u);
    EXPECT_EQ(info.palette.size(), 256u);
    EXPECT_EQ(info.palette[17], (Colour{tools::RampPalette()[17].red, tools::RampPalette()[17].green,
                                        tools::RampPalette()[17].blue}));
    EXPECT_EQ(Refusal(header), "its pixels end after 0 of the 65536 bytes its size needs");
}

// Other depths are read, not converted: their rows and palettes.
TEST(BitmapTest, OtherDepthsAreWellFormed)
{
    // A layout, the stride it must give, and how many palette entries must be read back.
    struct Depth {
        BitmapLayout layout;
        std::size_t stride;
        std::size_t paletteEntries;
    };
    // Bit-field compression after a 40-byte header is followed by three 4-byte masks. The alpha
    // variant has four, hence 16 bytes.
    BitmapLayout masked = DepthLayout(16, BiBitfields);
    masked.masks = Bytes(12, 0xF0);
    BitmapLayout alphaMasked = DepthLayout(32, BiAlphaBitfields);
    alphaMasked.masks = Bytes(16, 0xF0);
    BitmapLayout alphaMaskedWithPalette = DepthLayout(32, BiAlphaBitfields, 2);  // the palette after 16 mask bytes
    alphaMaskedWithPalette.masks = Bytes(16, 0xF0);
    // No masks are set, because a 52-byte header holds them itself. The pixels then follow the
    // header directly.
    BitmapLayout maskedInHeader = DepthLayout(16, BiBitfields);  // a 52-byte header holds its masks
    maskedInHeader.infoHeaderSize = 52;
    // The strides are width 5 rounded up to words: 1 bit gives 4, 4 bits give 20 bits and so 4, 16
    // bits give 12, 24 bits give 16, and 32 bits give 20.
    const Depth depths[] = {
        {DepthLayout(1, BiRgb, 2), 4, 2},   {DepthLayout(4, BiRgb, 16), 4, 16}, {DepthLayout(16), 12, 0},
        {DepthLayout(24), 16, 0},           {DepthLayout(32), 20, 0},           {masked, 12, 0},
        {alphaMasked, 20, 0},             {DepthLayout(24, BiRgb, 3), 16, 3},  // an optional palette
        {maskedInHeader, 12, 0},           {alphaMaskedWithPalette, 20, 2},
    };
    for (const Depth& d : depths) {
        SCOPED_TRACE(std::to_string(d.layout.bitsPerPixel) + " bits, compression " + std::to_string(d.layout.compression));
        const Bytes file = BitmapFile(d.layout, Zeros(d.layout));
        const BitmapInfo info = ReadBitmapInfo(file);
        EXPECT_EQ(info.stride, d.stride);
        EXPECT_EQ(info.palette.size(), d.paletteEntries);
        EXPECT_EQ(info.palette, d.layout.palette);
        // Shows that the pixels sit right after the header, masks and palette, whatever the depth.
        EXPECT_EQ(info.pixelOffset, file.size() - Zeros(d.layout).size());
    }
    // A deeper bitmap's palette that is listed but not there is left out.
    const Bytes listedOnly = With32(BitmapFile(DepthLayout(24), Zeros(DepthLayout(24))), 46, 5);
    EXPECT_TRUE(ReadBitmapInfo(listedOnly).palette.empty());
}

// Rows are padded to 4 bytes whatever the depth; an 8-bit bitmap's colour
// numbers come out in rows padded alike.
TEST(BitmapTest, RowsArePaddedToFourBytes)
{
    struct Case {
        std::uint16_t bits;
        std::int32_t width;
        std::size_t stride;
    };
    // Each stride is width × bits rounded up to 32 bits. For example, 1 bit × 33 gives 64 bits and
    // so 8 bytes, and 24 bits × 4 gives 96 bits and so 12 bytes.
    const Case cases[] = {
        {1, 1, 4},  {1, 32, 4},  {1, 33, 8},  {4, 1, 4},  {4, 8, 4},   {4, 9, 8},   {8, 1, 4},   {8, 2, 4},
        {8, 3, 4},  {8, 4, 4},   {8, 5, 8},   {16, 1, 4}, {16, 2, 4},  {16, 3, 8},  {24, 1, 4},  {24, 2, 8},
        {24, 3, 12}, {24, 4, 12}, {24, 5, 16}, {32, 1, 4}, {32, 5, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, width " + std::to_string(c.width));
        // Depths of 8 bits or fewer get a 2-entry palette. The deeper ones get none.
        BitmapLayout layout = DepthLayout(c.bits, BiRgb, c.bits <= 8 ? 2 : 0);
        layout.width = c.width;
        layout.height = 2;
        const Bytes file = BitmapFile(layout, Bytes(2 * c.stride, 1));
        EXPECT_EQ(ReadBitmapInfo(file).stride, c.stride);
        // Removing the last pixel byte must bring a refusal that counts one byte short of 2 ×
        // stride.
        EXPECT_EQ(Refusal(Cut(file, file.size() - 1)), "its pixels end after " + std::to_string(2 * c.stride - 1)
                                                            + " of the " + std::to_string(2 * c.stride)
                                                            + " bytes its size needs");
    }
    // Widths 1 to 5 at 8 bits: the texture rows have their padding 0.
    const Picture widths[] = {{{1}}, {{1, 2}}, {{1, 2, 3}}, {{1, 2, 3, 4}}, {{1, 2, 3, 4, 5}}};
    const Bytes textures[] = {{1, 0, 0, 0}, {1, 2, 0, 0}, {1, 2, 3, 0}, {1, 2, 3, 4}, {1, 2, 3, 4, 5, 0, 0, 0}};
    for (std::size_t i = 0; i < std::size(widths); ++i) {
        BitmapLayout layout = DepthLayout(8, BiRgb, 256);
        layout.width = static_cast<std::int32_t>(i + 1);
        layout.height = 1;
        // The rows are padded with 0xEE in the file, and each texture must still show 0 in its
        // padding.
        const Bytes bitmap = BitmapFile(layout, Uncompressed(widths[i], false, 0xEE));
        EXPECT_EQ(PaintedTexture(bitmap, ReadBitmapInfo(bitmap)), textures[i]) << "width " << i + 1;
    }
}

// With a 16-entry palette the stream starts at byte 14 + 40 + 64 = 118. The checks below show the
// file is 13 × 3.
Bytes Rle4File(const Bytes& stream)
{
    return Rle4Bitmap(stream, TestPalette(16));  // pixels from byte 118
}

// Well-formed RLE4 streams: absolute runs of odd lengths carry half a byte
// and a padding byte, deltas skip pixels, end-of-line marks end a row early.
TEST(BitmapTest, WellFormedRle4IsRead)
{
    // Counts the run's bytes: escape 0, count 13, then 7 bytes for 13 half-byte pixels (the last
    // byte only half used), then 1 padding byte to keep the run an even length. That makes 10
    // bytes.
    const Bytes row13(HandRle4Stream.begin(), HandRle4Stream.begin() + 10);  // an absolute run of 13, padded
    struct Case {
        const char* name;
        Bytes stream;
    };
    // Concatenates the streams in order, so that rows and their end-of-line or end-of-bitmap marks
    // can be combined.
    const auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // The delta cases show where the bounds lie. An absolute run of 3 pixels ends at x = 3, and a
    // delta of 10 then reaches x = 13, which equals the width and is accepted. A delta of 3 rows
    // up from row 0 reaches row 3, which equals the height and is accepted, but one that goes
    // further is refused below.
    const Case cases[] = {
        {"absolute runs of 13, 5 and 9 with a delta", HandRle4Stream},
        {"three full rows of 13", join({row13, {0, 0}, row13, {0, 0}, row13, {0, 1}})},
        {"end of line after the last row", join({row13, {0, 0}, row13, {0, 0}, row13, {0, 0, 0, 1}})},
        {"end-of-line marks alone", {0, 0, 0, 0, 0, 1}},
        {"a delta straight up to the top row, then a run", {0, 2, 0, 2, 13, 0x77, 0, 1}},
        {"a delta to the end of a row", {0, 3, 0x12, 0x30, 0, 2, 10, 0, 0, 1}},
        {"a delta up past the last row, then the end", {0, 2, 0, 3, 0, 1}},
        {"an absolute run of 3 needs no padding", {0, 3, 0x12, 0x30, 10, 0x45, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Rle4File(c.stream);
        EXPECT_TRUE(IsWellFormedBitmap(file));
        const BitmapInfo info = ReadBitmapInfo(file);
        EXPECT_EQ(info.compression, BiRle4);
        EXPECT_EQ(info.bitsPerPixel, 4);
        EXPECT_EQ(info.width, 13);
        EXPECT_EQ(info.height, 3);
        EXPECT_EQ(info.palette, TestPalette(16));
        EXPECT_EQ(info.pixelOffset, 118u);
    }
}

// ---- malformed files refused ----

struct Malformed {
    const char* name;
    Bytes file;
    std::string reason;
};

// With32 and With16 patch one little-endian field at a byte offset, and Cut keeps the file's first
// bytes. The offsets used are the format's own: 10 for the pixel offset, 14 for the header size,
// 18 for width, 22 for height, 28 for bits per pixel, 30 for compression and 46 for colours used.
std::vector<Malformed> MalformedFiles()
{
    const Bytes good = Bitmap(Layout(40), Numbers);  // 1102 bytes, pixels from byte 1078
    const Bytes deep = BitmapFile(DepthLayout(24), Zeros(DepthLayout(24)));  // 102 bytes, pixels from 54
    const Bytes deepest = BitmapFile(DepthLayout(32), Zeros(DepthLayout(32)));
    const Bytes rle = Bitmap(Layout(40, false, BiRle8), Numbers);
    const Bytes core = Bitmap(Layout(12), Numbers);
    BitmapLayout rle4 = DepthLayout(4, BiRle4, 16);  // pixels from byte 118
    BitmapLayout masked = DepthLayout(16, BiBitfields);
    masked.masks = Bytes(12, 0xF0);
    const std::string rle8 = "its RLE8 data runs past ";
    const std::string rle4Past = "its RLE4 data runs past ";
    // Some cases mark limits. 65536 × 65536 bytes overflows 32 bits and is refused up front, while
    // 65536 × 65535 = 4294901760 fits and reaches the pixel check, which finds 1102 − 1078 = 24
    // bytes. An uncompressed file whose pixels start at its end reaches the byte count, but RLE8
    // pixels starting at the end are refused as past it. In "RLE8 absolute run past a row", the
    // end of line at 1078 and a run of 2 at 1080 leave the absolute run of 4 at 1082 ending at x =
    // 6, past width 5.
    return {
        {"empty", {}, "the file is empty"},
        {"not a bitmap", {'G', 'I', 'F', '8', '9', 'a'}, "it does not start with \"BM\""},
        {"B and another letter", {'B', 'A'}, "it does not start with \"BM\""},
        {"B alone", {'B'}, "the file ends after 1 byte, inside its file header"},
        {"file header cut short", Cut(good, 10), "the file ends after 10 bytes, inside its file header"},
        {"file header less a byte", Cut(good, 13), "the file ends after 13 bytes, inside its file header"},
        {"file header alone", Cut(good, 14), "the file ends after 14 bytes, inside its information header"},
        {"information header cut short", Cut(good, 30), "the file ends after 30 bytes, inside its information header"},
        {"information header less a byte", Cut(good, 53), "the file ends after 53 bytes, inside its information header"},
        {"information header size cut short", Cut(good, 16), "the file ends after 16 bytes, inside its information header"},
        {"information header size less a byte", Cut(good, 17), "the file ends after 17 bytes, inside its information header"},
        {"unknown information header size", With32(good, 14, 64),
         "its information header is 64 bytes long; a bitmap's is 12, 40, 52, 56, 108 or 124"},
        {"width 0", With32(good, 18, 0), "its width is 0"},
        {"width 0 in an OS/2 header", With16(core, 18, 0), "its width is 0"},
        {"height 0", With32(good, 22, 0), "its height is 0"},
        {"negative width", With32(good, 18, static_cast<std::uint32_t>(-5)), "its width is -5; a width cannot be negative"},
        {"height -2147483648", With32(good, 22, 0x80000000u),
         "its height is -2147483648; a top-down bitmap's height goes down to -2147483647 only"},
        {"65536 x 65536 at 8 bits", With32(With32(good, 18, 65536), 22, 65536),
         "its width and height give more pixels than a file can hold"},
        {"65536 x 65535 at 8 bits", With32(With32(good, 18, 65536), 22, 65535),
         "its pixels end after 24 of the 4294901760 bytes its size needs"},
        {"largest width and height at 32 bits", With32(With32(deepest, 18, 0x7FFFFFFF), 22, 0x7FFFFFFF),
         "its width and height give more pixels than a file can hold"},
        {"7 bits per pixel", With16(good, 28, 7), "it has 7 bits per pixel; a bitmap has 1, 4, 8, 16, 24 or 32"},
        {"unknown compression", With32(good, 30, 9), "compression 9 is not a known bitmap compression"},
        {"RLE8 at 24 bits", With32(deep, 30, BiRle8), "RLE8 compression needs 8 bits per pixel, not 24"},
        {"bit fields at 8 bits", With32(good, 30, BiBitfields), "bit-field compression needs 16 or 32 bits per pixel, not 8"},
        {"bit fields at 24 bits", With32(deep, 30, BiBitfields), "bit-field compression needs 16 or 32 bits per pixel, not 24"},
        {"JPEG", With32(deep, 30, BiJpeg), "a bitmap that holds a JPEG picture is not supported"},
        {"PNG", With32(deep, 30, BiPng), "a bitmap that holds a PNG picture is not supported"},
        {"top-down RLE8", With32(rle, 22, static_cast<std::uint32_t>(-3)), "a top-down bitmap cannot be RLE8-compressed"},
        {"pixels start inside the information header", With32(deep, 10, 20),
         "its information header takes bytes 14 to 53, but its pixels start at byte 20"},
        {"pixels start at the information header's last byte", With32(deep, 10, 53),
         "its information header takes bytes 14 to 53, but its pixels start at byte 53"},
        {"colour masks cut short", Cut(BitmapFile(masked, Zeros(masked)), 60),
         "its colour masks take bytes 54 to 65, past the end of the 60-byte file"},
        {"300 palette entries", With32(good, 46, 300), "it claims 300 palette entries; an 8-bit bitmap has at most 256"},
        {"257 palette entries", With32(good, 46, 257), "it claims 257 palette entries; an 8-bit bitmap has at most 256"},
        {"3 palette entries at 1 bit", With32(BitmapFile(DepthLayout(1, BiRgb, 2), Zeros(DepthLayout(1))), 46, 3),
         "it claims 3 palette entries; a 1-bit bitmap has at most 2"},
        {"17 palette entries at 4 bits", With32(BitmapFile(DepthLayout(4, BiRgb, 16), Zeros(DepthLayout(4))), 46, 17),
         "it claims 17 palette entries; a 4-bit bitmap has at most 16"},
        {"palette cut short", Cut(good, 600), "its palette of 256 entries takes bytes 54 to 1077, past the end of the 600-byte file"},
        {"palette less a byte", Cut(good, 1077),
         "its palette of 256 entries takes bytes 54 to 1077, past the end of the 1077-byte file"},
        {"palette past the start of the pixels by a byte", With32(good, 10, 1077),
         "its palette of 256 entries takes bytes 54 to 1077, but its pixels start at byte 1077"},
        {"palette past the start of the pixels", With32(good, 10, 600),
         "its palette of 256 entries takes bytes 54 to 1077, but its pixels start at byte 600"},
        {"pixels start past the end", With32(deep, 10, 5000), "its pixels start at byte 5000, past the end of the 102-byte file"},
        {"pixels start a byte past the end", With32(deep, 10, 103), "its pixels start at byte 103, past the end of the 102-byte file"},
        {"pixels start at the end", With32(deep, 10, 102), "its pixels end after 0 of the 48 bytes its size needs"},
        {"uncompressed pixels cut short", Cut(good, 1097), "its pixels end after 19 of the 24 bytes its size needs"},
        {"uncompressed pixels less a byte", Cut(good, 1101), "its pixels end after 23 of the 24 bytes its size needs"},
        {"RLE8 without pixels", Rle8File({}), "its pixels start at byte 1078, past the end of the 1078-byte file"},
        {"RLE8 run past a row", Rle8File({6, 1, 0, 1}), rle8 + "the end of row 1 from the bottom (the command at byte 1078)"},
        {"RLE8 absolute run past a row", Rle8File({0, 0, 2, 1, 0, 4, 1, 2, 3, 4, 0, 1}),
         rle8 + "the end of row 2 from the bottom (the command at byte 1082)"},
        {"RLE8 delta past a row", Rle8File({0, 2, 6, 0, 0, 1}), rle8 + "the end of row 1 from the bottom (the command at byte 1078)"},
        {"RLE8 run past the picture", Rle8File({0, 0, 0, 0, 0, 0, 1, 7, 0, 1}),
         rle8 + "the top of the picture (the command at byte 1084)"},
        {"RLE8 delta past the picture", Rle8File({0, 2, 0, 4, 0, 1}), rle8 + "the top of the picture (the command at byte 1078)"},
        {"RLE8 end of line past the picture", Rle8File({0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
         rle8 + "the top of the picture (the command at byte 1084)"},
        {"RLE8 absolute run past the end of the file", Rle8File({0, 0, 0, 5, 1, 2}),
         rle8 + "the end of the file (the command at byte 1080)"},
        {"RLE8 command cut short", Rle8File({5, 1, 0}), rle8 + "the end of the file (the command at byte 1080)"},
        {"RLE8 without an end of bitmap", Rle8File({5, 1}), "its RLE8 data ends at byte 1080 without an end-of-bitmap mark"},
        {"RLE4 run past a row", BitmapFile(rle4, {6, 0x12, 0, 1}),
         "its RLE4 data runs past the end of row 1 from the bottom (the command at byte 118)"},
        // 13 pixels wide: an absolute run counts pixels, not bytes.
        {"RLE4 absolute run of 5 then 9 past a row", Rle4File({0, 5, 1, 2, 3, 0, 0, 9, 1, 2, 3, 4, 5, 0, 0, 1}),
         rle4Past + "the end of row 1 from the bottom (the command at byte 124)"},
        {"RLE4 absolute run of 13 without its padding byte", Rle4File({0, 13, 1, 2, 3, 4, 5, 6, 7}),
         rle4Past + "the end of the file (the command at byte 118)"},
        {"RLE4 absolute run of 5 cut short", Rle4File({0, 5, 1, 2}),
         rle4Past + "the end of the file (the command at byte 118)"},
        {"RLE4 delta past a row", Rle4File({4, 0x11, 0, 2, 10, 0, 0, 1}),
         rle4Past + "the end of row 1 from the bottom (the command at byte 120)"},
        {"RLE4 delta past the picture", Rle4File({0, 0, 0, 2, 0, 3, 0, 1}),
         rle4Past + "the top of the picture (the command at byte 120)"},
        {"RLE4 end of line past the picture", Rle4File({0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
         rle4Past + "the top of the picture (the command at byte 124)"},
        {"top-down RLE4", With32(Rle4File(HandRle4Stream), 22, static_cast<std::uint32_t>(-3)),
         "a top-down bitmap cannot be RLE4-compressed"},
        {"RLE4 without an end of bitmap", Rle4File({13, 0x12, 0, 0}),
         "its RLE4 data ends at byte 122 without an end-of-bitmap mark"},
    };
}

// Every malformed file must be refused with its exact reason, and IsWellFormedBitmap must reject
// it too.
TEST(BitmapTest, MalformedFilesAreRefusedWithTheReason)
{
    for (const Malformed& m : MalformedFiles()) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(Refusal(m.file), m.reason);
        EXPECT_FALSE(IsWellFormedBitmap(m.file));
    }
}

// ReadBitmapHeader makes the same checks as ReadBitmapInfo for everything before the pixels,
// including a pixel offset past the end. The only thing it skips is the check that all pixel bytes
// are present.
TEST(BitmapTest, AHeaderIsCheckedAsAFileIs)
{
    const Bytes good = Bitmap(Layout(40), Numbers);
    EXPECT_EQ(FailureOf([&] { ReadBitmapHeader(Cut(good, 600)); }).Description,
              "its palette of 256 entries takes bytes 54 to 1077, past the end of the 600-byte file");
    EXPECT_EQ(FailureOf([&] { ReadBitmapHeader(With32(Cut(good, 1078), 10, 1100)); }).Description,
              "its pixels start at byte 1100, past the end of the 1078-byte file");
}

}  // namespace

namespace {

// ---- pixels painted for the screen ----

// The pixels PaintPixels gives a 3 x 2 picture, top row first, on rows
// filled with 0xEE first: colour numbers a byte each, or 0xFFRRGGBB words.
std::vector<std::uint32_t> Painted(const Bytes& file)
{
    // Bitmaps of 8 bits or fewer are painted as one colour number per byte, deeper ones as 4-byte
    // words. Three pixels a row gives the pitch. The pitch is positive, so the top row comes
    // first, and the 0xEE fill shows every pixel left unwritten.
    const BitmapInfo info = ReadBitmapHeader(file);
    const std::size_t bytes = info.bitsPerPixel <= 8 ? 1 : 4;
    Bytes rows(6 * bytes, 0xEE);
    PaintPixels(file, info, {rows.data(), static_cast<std::ptrdiff_t>(3 * bytes)});
    std::vector<std::uint32_t> pixels;
    for (std::size_t at = 0; at < rows.size(); at += bytes) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, &rows[at], bytes);
        pixels.push_back(pixel);
    }
    return pixels;
}

TEST(BitmapTest, EveryDepthIsPaintedAndWhatAFileLacksIsLeftAlone)
{
    const auto sized = [](std::uint16_t bits, std::uint32_t compression, std::size_t colours = 0) {
        BitmapLayout layout = LayoutOf(40, bits, compression, colours);
        layout.width = 3;
        layout.height = 2;
        return layout;
    };
    BitmapLayout rgb565 = sized(16, BiBitfields);
    // The masks are little-endian: red 0xF800, green 0x07E0 and blue 0x001F.
    rgb565.masks = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0x00, 0, 0};
    // The fill value Painted starts from. Wherever it appears in an expected result, that pixel
    // was never painted.
    constexpr std::uint32_t E = 0xEE;
    struct Case {
        const char* name;
        Bytes file;
        std::vector<std::uint32_t> pixels;
    };
    // Rows are stored bottom first, and results come top row first. The 1-bit bottom byte 0x40
    // gives 0 1 0 and top 0xA0 gives 1 0 1. The RLE4 run {3, 0x12} paints 1 2 1. The RLE8 run of 4
    // at x = 2 passes width 3, so painting stops there and keeps the two 7s. Cutting the 8-bit
    // file after 5 pixel bytes leaves the top row only its first pixel. 24-bit bytes 1 2 3 read
    // blue, green, red and give 0xFF030201. A 5-bit 31 and a 6-bit 1 become 0xFF and 0x04.
    const Case cases[] = {
        {"1-bit", BitmapFile(sized(1, BiRgb, 2), {0x40, 0, 0, 0, 0xA0, 0, 0, 0}), {1, 0, 1, 0, 1, 0}},
        {"4-bit", BitmapFile(sized(4, BiRgb, 16), {0x45, 0x60, 0, 0, 0x12, 0x30, 0, 0}), {1, 2, 3, 4, 5, 6}},
        {"RLE4 runs alternate their two numbers", BitmapFile(sized(4, BiRle4, 16), {3, 0x12, 0, 0, 0, 3, 0x45, 0x60, 0, 1}),
         {4, 5, 6, 1, 2, 1}},
        {"RLE8 delta and early end", BitmapFile(sized(8, BiRle8, 256), {0, 2, 1, 1, 2, 9, 0, 1}), {E, 9, 9, E, E, E}},
        {"RLE8 astray after a run", BitmapFile(sized(8, BiRle8, 256), {2, 7, 4, 8}), {E, E, E, 7, 7, E}},
        {"8-bit cut inside its second row", Cut(BitmapFile(sized(8, BiRgb, 256), {1, 2, 3, 0, 4, 5, 6, 0}), 14 + 40 + 1024 + 5),
         {4, E, E, 1, 2, 3}},
        {"24-bit", BitmapFile(sized(24, BiRgb), {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0}),
         {0xFF0C0B0A, 0xFF0F0E0D, 0xFF121110, 0xFF030201, 0xFF060504, 0xFF090807}},
        {"32-bit, its fourth byte unused", BitmapFile(sized(32, BiRgb), {1, 2, 3, 9, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         {0xFF000000, 0xFF000000, 0xFF000000, 0xFF030201, 0xFF000000, 0xFFFFFFFF}},
        {"16-bit 5-5-5", BitmapFile(sized(16, BiRgb), {0xFF, 0x7F, 0x00, 0x7C, 0x1F, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         {0xFF000000, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF}},
        {"16-bit 5-6-5 masks", BitmapFile(rgb565, {0x00, 0xF8, 0x20, 0x00, 0x1F, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         {0xFF000000, 0xFF000000, 0xFF000000, 0xFFFF0000, 0xFF000400, 0xFF0000FF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Painted(c.file), c.pixels);
    }
}

// An 8-bit palette is made whole one way: the entries listed, then black
// to 256, whichever reads it (FullPalette itself, the palette a template is
// made from, the template's own).
TEST(FullPalette, TheEntriesListedThenBlack)
{
    // Covers no entries, one, a part, exactly 256, and more than 256, which FullPalette must cut
    // to 256.
    for (const std::size_t listed : {std::size_t(0), std::size_t(1), std::size_t(16), std::size_t(256),
                                     std::size_t(300)}) {
        SCOPED_TRACE(listed);
        const std::vector<Colour> colours = TestPalette(listed);
        std::vector<Colour> expected(256, Colour{0, 0, 0});
        std::copy_n(colours.begin(), std::min<std::size_t>(listed, 256), expected.begin());
        EXPECT_EQ(FullPalette(colours), expected);
        // The remaining checks need a bitmap that lists these entries, and 0 or more than 256
        // can't be written as one.
        if (listed == 0 || listed > 256)
            continue;  // no bitmap lists none (0 means all), nor more than 256
        BitmapLayout layout = LayoutOf(40, 8, BiRgb, listed);
        layout.width = 4;
        layout.height = 2;
        const Bytes bitmap = BitmapFile(layout, Bytes(8, 0));
        const tools::Palette made = tools::PaletteFromBitmap(bitmap);
        EXPECT_EQ(std::vector<Colour>(made.begin(), made.end()), expected) << "a template's palette from a bitmap";
        // Keeps the 14 + 40 bytes of headers plus 4 bytes per listed entry, so the template sees
        // the listed palette and no pixels.
        const Bytes header(bitmap.begin(), bitmap.begin() + static_cast<long>(54 + 4 * listed));
        EXPECT_EQ(HeaderTemplate(header, "header2").Palette(), expected) << "the template's";
    }
}

}  // namespace

// The header template maker and the sample textures.
#include <set>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/FailureCode.h"
#include "tools/BitmapHeader.h"
#include "tools/SampleTextures.h"
#include "tools/HeaderCommand.h"
#include "BitmapWriter.h"
#include "TempFolder.h"

using namespace pelvane::tools;
using pelvane::Bytes;
using pelvane::testing::Field32;

namespace {

TEST(HeaderTemplate, DefaultIsA256By256EightBitBitmapHeader)
{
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
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Bytes header = MakeHeader(c.width, c.height, RampPalette());
        ASSERT_EQ(header.size(), 1078u);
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
    const Case cases[] = {
        {0, 10, range},     {10, 0, range},     {-1, 10, range},
        {65537, 1, range},  {1, 65537, range},  {65536, 65536, "the picture is too large for a BMP file"},
    };
    for (const Case& c : cases) {
        try {
            MakeHeader(c.width, c.height, RampPalette());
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
    const Case cases[] = {
        {0, 0, 0, 0, 0},         {0, 1, 28, 28, 28},       {0, 5, 142, 142, 142},   {0, 9, 255, 255, 255},
        {0, 15, 255, 255, 255},  {1, 3, 85, 0, 0},         {1, 9, 255, 0, 0},       {1, 12, 255, 102, 102},
        {1, 15, 255, 204, 204},  {2, 9, 255, 102, 0},      {6, 9, 0, 255, 0},       {10, 9, 0, 102, 255},
        {11, 9, 0, 0, 255},      {15, 9, 255, 0, 102},     {15, 15, 255, 204, 224},
    };
    const Palette palette = RampPalette();
    for (const Case& c : cases) {
        const Colour e = palette[RampIndex(c.ramp, c.shade)];
        EXPECT_EQ((std::vector<int>{e.red, e.green, e.blue}), (std::vector<int>{c.red, c.green, c.blue}))
            << "ramp " << c.ramp << " shade " << c.shade;
    }
    EXPECT_EQ(RampIndex(15, 15), 255);
    EXPECT_EQ(RampIndex(1, 0), 16);
    // In the header, blue first.
    const Bytes header = MakeHeader(256, 256, palette);
    EXPECT_EQ(Bytes(header.begin() + 54 + 4 * 41, header.begin() + 54 + 4 * 42), (Bytes{0, 102, 255, 0}));
}

TEST(HeaderTemplate, PaletteComesBackFromABitmap)
{
    Palette palette{};
    for (int i = 0; i < 256; ++i)
        palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7};
    auto bmp = MakeHeader(4, 1, palette);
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
    trueColour[28] = 24;
    auto cut = MakeHeader(4, 4, RampPalette());
    cut.resize(500);
    const Bytes notBmp(2000, 'x');
    for (const auto& bytes : {trueColour, cut, notBmp})
        EXPECT_THROW(PaletteFromBitmap(bytes), pelvane::FailureCode);
}

TEST(HeaderCommand, InstallWritesTheUsersTemplateWherePelvaneLooks)
{
    pelvane::testing::TempFolder folder;
    const pelvane::DataFolders folders{folder / "data", {}};
    std::ostringstream out, err;
    EXPECT_EQ(RunHeaderCommand({"--install", "--size", "64x32"}, out, err, folders), 0);
    const std::string installed = folder / "data/pelvane/header2";
    EXPECT_EQ(out.str(), "pelvane-header: wrote " + installed + "\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(pelvane::testing::ReadFile(installed), MakeHeader(64, 32, RampPalette()));
    pelvane::AppState state;
    pelvane::StartUp(state, folder / "elsewhere", folders);
    EXPECT_EQ(state.HeaderTemplate.Header(), MakeHeader(64, 32, RampPalette()));

    std::ostringstream out2, err2;
    EXPECT_EQ(RunHeaderCommand({"--install", "out"}, out2, err2, folders), 2);
    EXPECT_EQ(err2.str().substr(0, err2.str().find('\n')),
              "pelvane-header: --install and OUTPUT name two places; give one");
    std::ostringstream out3, err3;
    EXPECT_EQ(RunHeaderCommand({"--install"}, out3, err3, {}), 1);
    EXPECT_EQ(err3.str(), "pelvane-header: cannot --install: neither XDG_DATA_HOME nor HOME names a folder\n");
}

// --export-palette names the template it could not read with its control
// characters escaped, so a name cannot write to the terminal.
TEST(HeaderCommand, ExportPaletteEscapesControlsInNames)
{
    pelvane::testing::TempFolder folder;
    std::ostringstream out, err;
    const std::string missing = folder / "tem\x1b[2Jplate\nfake";
    EXPECT_EQ(RunHeaderCommand({"--export-palette", folder / "out.gpl", missing}, out, err, {}), 1);
    EXPECT_EQ(err.str().find('\x1b'), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(folder / "tem\\x1b[2Jplate\\x0afake"), std::string::npos) << err.str();
    const std::string said = err.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
}

// Pixels of each drawing worked out by hand, (x, y) from the top left;
// every slot shows its digit in dark grey on a light grey plate.
TEST(SampleTextures, EachDrawingHasItsColoursAndDigit)
{
    const auto at = [](const Bytes& texture, int x, int y) {
        return int{texture.at(static_cast<std::size_t>((255 - y) * 256 + x))};
    };
    struct Pixel {
        int x, y, index;
    };
    // The top left pixel of each digit's first row, 12 pixels a dot.
    const int digitColumn[] = {1, 2, 1, 0, 3, 0, 2, 0, 1, 1};
    const std::vector<Pixel> pixels[] = {
        {{0, 0, 4}, {0, 32, 164}, {255, 255, 174}},
        {{0, 0, 14}, {32, 0, 25}, {255, 255, 14}},
        {{0, 0, 89}, {255, 255, 89}},
        {{0, 0, 201}, {255, 255, 57}},
        {{0, 0, 126}, {1, 0, 127}, {255, 255, 112}},
        {{0, 0, 6}, {128, 40, 168}},
        {{0, 0, 9}, {255, 255, 41}},
        {{0, 0, 2}, {255, 255, 10}, {4, 4, 13}},
        {{0, 0, 169}, {255, 255, 167}},
        {{255, 128, 42}, {0, 128, 58}},
    };
    for (int slot = 0; slot < 10; ++slot) {
        SCOPED_TRACE(slot);
        const Bytes texture = AircraftTexture(slot);
        ASSERT_EQ(texture.size(), 65536u);
        for (const Pixel& p : pixels[slot])
            EXPECT_EQ(at(texture, p.x, p.y), p.index) << p.x << ", " << p.y;
        EXPECT_EQ(at(texture, 88, 76), 15) << "plate";
        EXPECT_EQ(at(texture, 98 + 12 * digitColumn[slot], 86), 1) << "digit";
        EXPECT_EQ(at(texture, 98 + 12 * digitColumn[slot] - 1, 86), 15) << "digit";
    }
    const Bytes ground = GroundTexture();
    EXPECT_EQ(at(ground, 0, 0), 5);
    EXPECT_EQ(at(ground, 8, 8), 15);
    EXPECT_EQ(at(ground, 100, 0), 86);
    EXPECT_THROW(AircraftTexture(10), std::out_of_range);
    EXPECT_THROW(AircraftTexture(-1), std::out_of_range);
}

TEST(SampleTextures, TenDifferentDrawingsOfATextureEach)
{
    std::set<Bytes> drawings;
    for (int slot = 0; slot < 10; ++slot) {
        const auto texture = AircraftTexture(slot);
        EXPECT_EQ(texture.size(), 65536u);
        EXPECT_GT(std::set<unsigned char>(texture.begin(), texture.end()).size(), 2u) << "slot " << slot;
        drawings.insert(texture);
    }
    drawings.insert(GroundTexture());
    EXPECT_EQ(drawings.size(), 11u);
}

}  // namespace

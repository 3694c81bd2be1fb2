// The header template maker and the sample textures.
#include <set>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/AppState.h"
#include "tools/BitmapHeader.h"
#include "tools/SampleTextures.h"
#include "tools/HeaderCommand.h"
#include "TempFolder.h"

using namespace pelvane::tools;
using pelvane::Bytes;

namespace {

// Checks the header maker against bytes written out by hand, reads palettes back from bitmaps it
// makes, and checks what PaletteFromBitmap refuses, the install command and the sample textures.
// MakeHeader and PaletteFromBitmap are checked against each other: a palette put in by one must
// come out of the other unchanged. Every multi-byte field is little-endian.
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
    // Only the 14-byte file header and the 40-byte information header are compared; the palette
    // after them is checked by the round trip below.
    EXPECT_EQ(Bytes(header.begin(), header.begin() + 54), expected);
}

TEST(HeaderTemplate, OtherSizesPadTheirRows)
{
    const auto header = MakeHeader(30, 10, RampPalette());
    // Rows of 30 pixels take 32 bytes: 1078 + 320 = 1398 = 0x576.
    EXPECT_EQ(header[2], 0x76);
    // The file size is in bytes 2 to 5, low byte first, so 0x576 gives 0x76 and then 0x05.
    EXPECT_EQ(header[3], 0x05);
    // A zero width is refused, not made into an empty bitmap.
    EXPECT_THROW(MakeHeader(0, 10, RampPalette()), std::invalid_argument);
}

TEST(HeaderTemplate, PaletteComesBackFromABitmap)
{
    Palette palette{};
    // Red rises, green falls and blue stays fixed, so a swapped channel or a shifted entry would
    // show.
    for (int i = 0; i < 256; ++i)
        palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7};
    auto bmp = MakeHeader(4, 1, palette);
    // Four pixel bytes fill the single 4-pixel row, which needs no padding.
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
    // Byte 28 is the bits-a-pixel field; 24 makes this a true-colour header.
    trueColour[28] = 24;
    auto cut = MakeHeader(4, 4, RampPalette());
    // Cut to 500 bytes, which ends inside the palette, before the pixel data at 1078.
    cut.resize(500);
    // No BM signature at all.
    const Bytes notBmp(2000, 'x');
    for (const auto& bytes : {trueColour, cut, notBmp})
        EXPECT_THROW(PaletteFromBitmap(bytes), std::invalid_argument);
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
    // StartUp is given another folder, so a match means the header came from the data folder.
    EXPECT_EQ(state.HeaderTemplate, MakeHeader(64, 32, RampPalette()));

    std::ostringstream out2, err2;
    EXPECT_EQ(RunHeaderCommand({"--install", "out"}, out2, err2, folders), 2);
    EXPECT_EQ(err2.str().substr(0, err2.str().find('\n')),
              "pelvane-header: --install and OUTPUT name two places; give one");
    std::ostringstream out3, err3;
    EXPECT_EQ(RunHeaderCommand({"--install"}, out3, err3, {}), 1);
    EXPECT_EQ(err3.str(), "pelvane-header: cannot --install: neither XDG_DATA_HOME nor HOME names a folder\n");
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
    // Ten aircraft drawings and the ground, all different, make eleven set entries.
    EXPECT_EQ(drawings.size(), 11u);
}

}  // namespace

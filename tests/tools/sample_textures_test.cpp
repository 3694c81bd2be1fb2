// The sample textures of the demo folder: each drawing's colours and digit.
#include <set>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "tools/SampleTextures.h"

using namespace pelvane::tools;
using pelvane::Bytes;

namespace {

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

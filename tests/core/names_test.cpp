// The file names of textures, their bitmaps and aircraft.
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/Names.h"

using namespace pelvane;

namespace {

// The names files are given: a texture's bitmap and back, what Save as
// Texture and Export Palette propose, and an aircraft's base.
TEST(Names, TexturesBitmapsAndAircraft)
{
    struct Case {
        std::string name, bitmap, proposed;
        std::optional<std::string> textureOf;
    };
    const Case cases[] = {
        {"/a/demo.0af", "/a/demo.0af.bmp", "/a/demo.r8", std::nullopt},
        {"/a/demo.0af.bmp", "/a/demo.0af.bmp.bmp", "/a/demo.0af", "/a/demo.0af"},
        {"/a/demo.0af.BMP", "/a/demo.0af.BMP.bmp", "/a/demo.0af", "/a/demo.0af"},
        {"/a/painted.png", "/a/painted.png.bmp", "/a/painted.r8", std::nullopt},
        {"/a.b/painted", "/a.b/painted.bmp", "/a.b/painted.r8", std::nullopt},
        // Never a name the picture itself could have.
        {"/a/.bmp", "/a/.bmp.bmp", "/a/.bmp.r8", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitmapNameFor(c.name), c.bitmap) << c.name;
        EXPECT_EQ(ProposedTextureName(c.name), c.proposed) << c.name;
        EXPECT_EQ(TextureNameOf(c.name), c.textureOf) << c.name;
    }
    EXPECT_EQ(ProposedPaletteName("/a/demo.0af", true), "/a/demo.0af.gpl");
    EXPECT_EQ(ProposedPaletteName("/a/demo.0af.bmp", false), "/a/demo.0af.gpl");
    EXPECT_EQ(ProposedPaletteName("/a.b/painted", false), "/a.b/painted.gpl");
    EXPECT_EQ(ProposedPaletteName("", false), "");
    EXPECT_EQ(SlotPath("/a/cessna", 0), "/a/cessna.0af");
    EXPECT_EQ(SlotPath("/a/cessna", 9), "/a/cessna.9af");
    EXPECT_EQ(AircraftBaseOf("/a/cessna.5af"), "/a/cessna");
    EXPECT_EQ(AircraftBaseOf("b.0a"), "");
    EXPECT_EQ(AircraftBaseOf("abc"), std::nullopt);
    EXPECT_EQ(FileName("/a/demo.0af.bmp"), "demo.0af.bmp");
    EXPECT_EQ(AbsolutePath("/a/../b"), "/a/../b");
    EXPECT_EQ(AbsolutePath("demo.0af"), (std::filesystem::current_path() / "demo.0af").string());
}

}  // namespace

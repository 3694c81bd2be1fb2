// The header template: what a template file is, or what is wrong with it,
// and the message when none is found.
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreTest.h"
#include "TempFolder.h"
#include "core/HeaderTemplate.h"
#include "tools/BitmapHeader.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

// The template is parsed once into its size, the length of its textures
// and its palette; one that is no 8-bit, 1078-byte bitmap header says what
// it is, naming where it was found.
TEST_F(CoreTest, HeaderTemplateSaysWhatItIsOrWhatIsWrong)
{
    const tools::Palette palette = tools::RampPalette();
    std::vector<Colour> colours;
    for (const auto& entry : palette)
        colours.push_back({entry.red, entry.green, entry.blue});
    // 16 palette entries, and the pixels right after them at byte 118.
    Bytes pixelsSooner = tools::MakeHeader(256, 256, palette);
    pixelsSooner[10] = 118;
    pixelsSooner[11] = 0;
    pixelsSooner[46] = 16;
    pixelsSooner[47] = 0;
    Bytes fourBit = pixelsSooner;
    fourBit[28] = 4;
    Bytes compressed = tools::MakeHeader(256, 256, palette);
    compressed[30] = 1;
    std::vector<Colour> sixteen(colours.begin(), colours.begin() + 16);
    sixteen.resize(256, Colour{0, 0, 0});
    const struct {
        const char* what;
        Bytes header;
        int width, height;
        std::size_t textureLength;
        std::vector<Colour> palette;
        std::string problem;
    } cases[] = {
        {"ours", tools::MakeHeader(256, 256, palette), 256, 256, 65536, colours, ""},
        {"rows padded", tools::MakeHeader(30, 10, palette), 30, 10, 320, colours, ""},
        {"one pixel", tools::MakeHeader(1, 1, palette), 1, 1, 4, colours, ""},
        {"a texture", Counting(HeaderSize), 0, 0, 0, {}, "it is no bitmap header: it does not start with \"BM\""},
        {"4 bits a pixel", fourBit, 256, 256, 32768, {},
         "it is the header of a bitmap of 4 bits per pixel; a texture needs 8"},
        {"RLE8", compressed, 256, 256, 65536, colours,
         "it is the header of a compressed bitmap; a texture's pixels are not compressed"},
        {"pixels at 118, 16 colours listed", pixelsSooner, 256, 256, 65536, sixteen,
         "its pixels start at byte 118; a texture's start at byte 1078, after a 40-byte information header and 256 "
         "colours"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HeaderTemplate parsed(c.header, "/here/header2");
        EXPECT_EQ(parsed.Header(), c.header);
        EXPECT_EQ(parsed.Place(), "/here/header2");
        EXPECT_EQ(parsed.Width(), c.width);
        EXPECT_EQ(parsed.Height(), c.height);
        EXPECT_EQ(parsed.TextureLength(), c.textureLength);
        EXPECT_EQ(parsed.Palette(), c.palette);
        EXPECT_EQ(parsed.Problem().has_value(), !c.problem.empty());
        if (parsed.Problem()) {
            EXPECT_EQ(parsed.Problem()->Number, EINVAL);
            EXPECT_EQ(parsed.Problem()->Description, "\"/here/header2\" cannot be the header template: " + c.problem);
        }
    }
    EXPECT_EQ(HeaderTemplate().Problem()->Description,
              "\"\" cannot be the header template: it is no bitmap header: the file is empty");
}

// However many data folders the environment lists, the message names a
// few places and counts the rest, so that its box fits on a screen.
TEST(HeaderTemplate, ManyPlacesAreCountedNotListed)
{
    const std::string tail = ". To make one, run \"pelvane-header --install\" or install the pelvane package.";
    std::vector<std::string> places;
    for (int i = 0; i < 6000; ++i)
        places.push_back("/d" + std::to_string(i) + "/pelvane/header2");
    EXPECT_EQ(NoTemplateAt(places).Description,
              "No header template was found. Looked for \"/d0/pelvane/header2\", \"/d1/pelvane/header2\", "
              "\"/d2/pelvane/header2\", \"/d3/pelvane/header2\", \"/d4/pelvane/header2\" and 5995 more places"
                  + tail);
    places.resize(6);
    EXPECT_EQ(NoTemplateAt(places).Description.find("more places"), std::string::npos) << "six are all named";
}

}  // namespace

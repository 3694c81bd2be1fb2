// pelvane-fuzz-seeds FOLDER: writes the fuzz targets' seed inputs into
// FOLDER/<target>/, every one made by our own code: header templates and
// sample textures from tools/, bitmaps of every depth and compression the
// reader knows from the tests' bitmap writer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "BitmapWriter.h"
#include "core/AppState.h"
#include "core/Conversions.h"
#include "tools/BitmapHeader.h"
#include "tools/SampleTextures.h"

namespace {

using pelvane::Bytes;
using namespace pelvane::testing;
namespace tools = pelvane::tools;

using Seeds = std::vector<std::pair<std::string, Bytes>>;

// Bytes first, first + 1, ... wrapping at 256.
Bytes Counting(std::size_t length, unsigned char first = 0)
{
    // Casting first + i to unsigned char gives the wrap: Counting(3, 255) is 255, 0, 1.
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(first + i);
    return bytes;
}

// 16 x 8 colour numbers with runs and single pixels, for RLE and palettes.
Picture Drawing(int colours)
{
    // Columns 0 to 5 all hold y, a run of six, and the rest step by three, all taken modulo
    // colours. With 12 colours, row 2 begins with six 2s, then 20 % 12 = 8.
    Picture picture;
    for (int y = 0; y < 8; ++y) {
        Bytes row;
        for (int x = 0; x < 16; ++x)
            row.push_back(static_cast<unsigned char>((x < 6 ? y : x * 3 + y) % colours));
        picture.push_back(row);
    }
    return picture;
}

// Uncompressed pixels of any depth: `rowBytes` bytes a row, counting up.
Bytes DeepFile(BitmapLayout layout, int width, int height, std::size_t rowBytes)
{
    layout.width = width;
    layout.height = height;
    Bytes pixels;
    for (int y = 0; y < height; ++y) {
        Bytes row = Counting(rowBytes, static_cast<unsigned char>(y * 17));
        // Each row is padded with zeros to a multiple of four bytes (10 to 12, 15 to 16). It
        // starts counting at y * 17, so the rows differ.
        row.resize((rowBytes + 3) & ~std::size_t{3}, 0);
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    return BitmapFile(layout, pixels);
}

Seeds Bitmaps()
{
    // LayoutOf's result is then changed field by field for the cases its arguments alone do not
    // give: a top-down 8-bit file, a 6 x 2 RLE4 file and a 16-bit file with BiBitfields masks.
    BitmapLayout topDown = LayoutOf(40, 8, pelvane::BiRgb, 256);
    topDown.topDown = true;
    BitmapLayout rle4 = LayoutOf(40, 4, pelvane::BiRle4, 16);
    rle4.width = 6;
    rle4.height = 2;
    BitmapLayout masked = LayoutOf(40, 16, pelvane::BiBitfields, 0);
    masked.masks = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};  // 5-6-5
    const Bytes smallHeader = tools::MakeHeader(16, 16, tools::RampPalette());
    // DeepFile's row sizes are the bytes each width needs before padding. Twenty 1-bit pixels take
    // 3 bytes, nine 4-bit pixels take 5, five 16-bit pixels take 10, five 24-bit pixels take 15
    // and four 32-bit pixels take 16. The two template seeds put 256 texture bytes behind a 16 x
    // 16 header and the ground texture behind a 256 x 256 one.
    return {
        {"8-bit.bmp", Bitmap(LayoutOf(40, 8, pelvane::BiRgb, 256), Drawing(256))},
        {"8-bit-short-palette.bmp", Bitmap(LayoutOf(40, 8, pelvane::BiRgb, 12), Drawing(12))},
        {"8-bit-top-down.bmp", Bitmap(topDown, Drawing(256))},
        {"8-bit-os2.bmp", Bitmap(LayoutOf(12, 8, pelvane::BiRgb, 256), Drawing(256))},
        {"8-bit-v5.bmp", Bitmap(LayoutOf(124, 8, pelvane::BiRgb, 256), Drawing(256))},
        {"rle8.bmp", Bitmap(LayoutOf(40, 8, pelvane::BiRle8, 256), Drawing(40))},
        {"rle4.bmp", BitmapFile(rle4, {6, 0x12, 0, 0, 0, 3, 0x34, 0x50, 3, 0x56, 0, 1})},
        {"1-bit.bmp", DeepFile(LayoutOf(40, 1, pelvane::BiRgb, 2), 20, 4, 3)},
        {"4-bit.bmp", DeepFile(LayoutOf(40, 4, pelvane::BiRgb, 16), 9, 4, 5)},
        {"16-bit-masks.bmp", DeepFile(masked, 5, 3, 10)},
        {"24-bit.bmp", DeepFile(LayoutOf(40, 24, pelvane::BiRgb, 0), 5, 3, 15)},
        {"32-bit.bmp", DeepFile(LayoutOf(108, 32, pelvane::BiRgb, 0), 4, 3, 16)},
        {"template-16x16.bmp", pelvane::TextureToBitmap(smallHeader, Counting(256))},
        {"template-256x256.bmp",
         pelvane::TextureToBitmap(tools::MakeHeader(256, 256, tools::RampPalette()), tools::GroundTexture())},
    };
}

// A core_fuzz input: the template's length, the template, the texture.
Bytes CoreInput(const Bytes& headerTemplate, const Bytes& texture)
{
    // The length goes low byte first, as core_fuzz reads it.
    Bytes input{static_cast<unsigned char>(headerTemplate.size()),
                static_cast<unsigned char>(headerTemplate.size() >> 8)};
    input.insert(input.end(), headerTemplate.begin(), headerTemplate.end());
    input.insert(input.end(), texture.begin(), texture.end());
    return input;
}

Seeds CoreInputs()
{
    const Bytes small = tools::MakeHeader(16, 16, tools::RampPalette());
    const Bytes large = tools::MakeHeader(256, 256, tools::RampPalette());
    // longer carries 100 bytes past the 16 x 16 header, which the start-up leaves out.
    // short-template's 100 bytes are fewer than HeaderSize, the case in which core_fuzz expects
    // the start-up to refuse.
    Bytes longer = small;
    longer.insert(longer.end(), 100, 'x');
    return {
        {"texture-16x16", CoreInput(small, Counting(256))},
        {"aircraft-256x256", CoreInput(large, tools::AircraftTexture(3))},
        {"short-texture", CoreInput(small, Counting(100, 7))},
        {"empty-texture", CoreInput(small, {})},
        {"bitmap-as-texture", CoreInput(small, pelvane::TextureToBitmap(small, Counting(256)))},
        {"longer-template", CoreInput(longer, Counting(256))},
        {"short-template", CoreInput(Bytes(small.begin(), small.begin() + 100), Counting(256))},
    };
}

bool Write(const std::filesystem::path& folder, const Seeds& seeds)
{
    // create_directories throws std::filesystem::filesystem_error when it cannot make the folder.
    // Only a failed write is reported and returned as false, stopping at the first such seed.
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : seeds) {
        // trunc overwrites any existing seed of the same name.
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "pelvane-fuzz-seeds: cannot write %s\n", (folder / name).c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // A wrong argument count exits with 2, and a failed write with 1.
    if (argc != 2) {
        std::fputs("usage: pelvane-fuzz-seeds FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const Seeds bitmaps = Bitmaps();
    // The same bitmap seeds fill both the bitmap reader's and the picture fuzzer's folders. &&
    // stops at the first folder whose writing fails.
    const bool written = Write(folder / "bitmap_reader_fuzz", bitmaps) && Write(folder / "picture_fuzz", bitmaps)
                         && Write(folder / "core_fuzz", CoreInputs());
    return written ? 0 : 1;
}

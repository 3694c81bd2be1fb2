// The byte conversions between textures and bitmaps, and the files they
// are read from: a texture or a bitmap opened as a texture, and the texture
// a save would replace.
#include <filesystem>
#include <optional>
#include <string>

#include <fcntl.h>

#include <gtest/gtest.h>

#include "CoreTest.h"
#include "TempFolder.h"
#include "core/Conversions.h"
#include "core/HeaderTemplate.h"
#include "tools/BitmapHeader.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

namespace fs = std::filesystem;

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

TEST_F(CoreTest, TextureToBitmapPutsTheTemplateInFront)
{
    const Bytes header = Counting(HeaderSize, 7);
    EXPECT_EQ(TextureToBitmap(header, {}), header);

    // Checked against bytes written out by hand, not only by a round trip.
    const Bytes bitmap = TextureToBitmap(Bytes(HeaderSize, 0xAA), {0x01, 0x02, 0x03});
    Bytes expected(HeaderSize + 3, 0xAA);
    expected[HeaderSize] = 0x01, expected[HeaderSize + 1] = 0x02, expected[HeaderSize + 2] = 0x03;
    EXPECT_EQ(bitmap, expected);
}

TEST_F(CoreTest, BitmapToTextureDropsExactlyTheHeaderLength)
{
    struct Case {
        std::size_t length;
        std::size_t expected;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{1077, 0}, Case{1078, 0}, Case{1079, 1}, Case{66614, 65536}}) {
        const Bytes bitmap = Counting(c.length);
        EXPECT_EQ(BitmapToTexture(bitmap), Bytes(bitmap.begin() + static_cast<long>(c.length - c.expected), bitmap.end()))
            << "bitmap of " << c.length << " bytes";
    }
}

TEST_F(CoreTest, ReadTextureFileTakesAWellFormedBitmapAsItIs)
{
    const Bytes header = tools::MakeHeader(4, 2, tools::RampPalette());
    struct Case {
        const char* name;
        Bytes file;
        bool isBitmap;
    };
    Bytes bitmap = header;
    bitmap.insert(bitmap.end(), 8, 7);
    Bytes otherSize = tools::MakeHeader(8, 8, tools::RampPalette());
    otherSize.resize(otherSize.size() + 64, 3);
    Bytes cut = bitmap;  // begins "BM" but its pixels are cut short
    cut.pop_back();
    const Case cases[] = {
        {"texture", Counting(300, 1), false},
        {"bitmap", bitmap, true},
        {"bitmap of another size", otherSize, true},
        {"cut bitmap", cut, false},
        {"BM6 and noise", Text("BM6 and noise"), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(folder / "plane.0af", c.file);
        const TextureFile file = ReadTextureFile(folder / "plane.0af", HeaderTemplate(header, "header2"));
        EXPECT_EQ(file.isBitmap, c.isBitmap);
        EXPECT_EQ(file.image, c.isBitmap ? c.file : TextureToBitmap(header, c.file));
    }
}

// The texture a save would replace is read only where it can serve the
// rules that look at it: a regular file of a texture's length, the
// template's or a square one of its own; nothing else is read or opened.
TEST_F(CoreTest, TheTextureToReplaceIsARegularFileOfATexturesLength)
{
    const HeaderTemplate headerTemplate(tools::MakeHeader(256, 256, tools::RampPalette()), "header2");
    enum class There { Nothing, File, Pipe, Folder };
    struct Case {
        const char* name;
        There there;
        std::size_t length;
        bool taken;
    };
    const Case cases[] = {
        {"nothing", There::Nothing, 0, false},
        {"the template's length", There::File, 65536, true},
        {"a square of its own", There::File, 128 * 128, true},
        {"the smallest square of its own", There::File, 16 * 16, true},
        {"another length", There::File, 100, false},
        {"a byte past the template's length", There::File, 65537, false},
        {"an empty file", There::File, 0, false},
        {"a pipe nobody writes to", There::Pipe, 0, false},
        {"a folder", There::Folder, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.name;
        std::optional<Pipe> pipe;
        if (c.there == There::File)
            WriteFile(path, Counting(c.length));
        else if (c.there == There::Pipe)
            pipe.emplace(path, O_RDWR);  // a writer that never writes
        else if (c.there == There::Folder)
            fs::create_directory(path);
        const std::optional<Bytes> texture = TextureToReplace(path, headerTemplate);
        EXPECT_EQ(texture.has_value(), c.taken);
        EXPECT_EQ(texture.value_or(Bytes()), c.taken ? Counting(c.length) : Bytes());
    }
}

}  // namespace

// pelvane-convert's command line, run in a temporary folder of textures and
// bitmaps of our own making. No QApplication: the converter needs none.
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "TestPalette.h"
#include "BitmapWriter.h"
#include "TempFolder.h"
#include "core/AppState.h"
#include "tools/BitmapHeader.h"
#include "convert/ConvertCommand.h"
#include "core/FailureCode.h"
#include "core/HeaderTemplate.h"
#include "core/History.h"
#include "core/TemplateFiles.h"
#include "tools/HeaderCommand.h"
#include "tools/SampleTextures.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out, err;
};

// Every file under the folder, by its path relative to it.
std::map<std::string, Bytes> FilesUnder(const std::string& folder)
{
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path().string());
    return files;
}

class Convert : public ::testing::Test {
protected:
    // A 4 x 2 texture world: the template, textures, and bitmaps of every
    // kind that Save as Texture tells apart.
    void SetUp() override
    {
        ASSERT_EQ(::chdir(folder.path().c_str()), 0);
        WriteFile("header2", header);
        WriteFile("header8x2", tools::MakeHeader(8, 2, palette));
        WriteFile("short", Counting(100));
        WriteFile("demo.0af", Counting(8, 1));
        WriteFile("demo.1af", Counting(8, 101));
        WriteFile("demo.r8", Counting(8, 201));
        WriteFile("-dash", Counting(8, 31));
        WriteFile("long.r8", Counting(2000));
        fs::create_symlink("demo.1af", "alias");
        WriteFile("\xff\xfe.r8", Counting(8, 41));
        fs::create_directory("sub");
        WriteFile("sub/demo.0af", Counting(8, 51));
        fs::create_directory("dir");
        WriteFile("file", Counting(3));
        // Textures that begin as a bitmap does, and that are too short to.
        WriteFile("bm.r8", Joined({'B', 'M'}, Counting(6, 1)));
        WriteFile("one.r8", Counting(1, 7));
        WriteFile("none.r8", {});

        BitmapLayout same;
        same.palette = Colours(palette, 0, 16);
        WriteFile("same.bmp", Bitmap(same, picture));
        WriteFile("SHOUT.BMP", Bitmap(same, picture));
        WriteFile("big.bmp", Bitmap(same, bigPicture));
        // Its top row cut off.
        WriteFile("cut.bmp", Cut(Bitmap(same, picture), 118 + 4));
        // The template's own header and five of the texture's eight bytes:
        // a save read before its end.
        WriteFile("head-cut.bmp", Cut(Joined(header, Counting(8, 1)), 1078 + 5));
        WriteFile("empty.bmp", {});
        BitmapLayout other;  // each number shows the colour of the template's next one
        other.palette = Colours(palette, 1, 16);
        WriteFile("other.bmp", Bitmap(other, picture));
        BitmapLayout foreign = same;  // entry 3 off the template's 13 by its blue alone
        foreign.palette[3] = {13, 242, 9};
        WriteFile("foreign.bmp", Bitmap(foreign, picture));
        // Painted at twice the size: each pixel a block of two by two.
        Picture twice;
        for (const Bytes& row : picture) {
            Bytes wide;
            for (unsigned char n : row)
                wide.insert(wide.end(), 2, n);
            twice.insert(twice.end(), 2, wide);
        }
        WriteFile("twice.bmp", Bitmap(same, twice));
        WriteFile("twice-foreign.bmp", Bitmap(foreign, twice));
        // The picture's colours, but for one the palette lacks, off entry 13
        // by its blue alone.
        std::vector<std::vector<Colour>> colours;
        for (const Bytes& row : picture) {
            colours.emplace_back();
            for (unsigned char n : row)
                colours.back().push_back({palette[n].red, palette[n].green, palette[n].blue});
        }
        colours[0][1] = {13, 242, 9};
        WriteFile("true.bmp", TrueColourBitmap(colours));
        WriteFile("tall.bmp", Bitmap(same, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}));
        WriteFile("rle4.bmp", Rle4Bitmap(HandRle4Stream, Colours(palette, 0, 16)));
        WriteFile("junk.bmp", Bytes(2000, 'x'));
        usage = RunWith({"--help"}).out;
        before = FilesUnder(folder.path());
    }
    void TearDown() override { ASSERT_EQ(::chdir("/"), 0); }

    Outcome RunWith(const std::vector<std::string>& args, const DataFolders& folders = {})
    {
        std::ostringstream out, err;
        const int status = convert::RunConvertCommand(args, folder.path(), folders, history, out, err, settingsFile);
        return {status, out.str(), err.str()};
    }

    // The files that the run made or changed.
    std::map<std::string, Bytes> Written() const
    {
        std::map<std::string, Bytes> written;
        for (auto& [name, bytes] : FilesUnder(folder.path()))
            if (auto old = before.find(name); old == before.end() || old->second != bytes)
                written[name] = bytes;
        return written;
    }

    TempFolder folder;
    // The history, apart from the files a run writes.
    TempFolder state;
    std::string history = state / "pelvane/history";
    // A settings file of no settings: the history keeps what it does by
    // default.
    const SettingsFile settingsFile{QString::fromStdString(state / "pelvane.ini")};
    const tools::Palette palette = TestTemplatePalette();
    const Bytes header = tools::MakeHeader(4, 2, palette);
    const Picture picture = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    const Picture bigPicture = {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15}};
    std::string usage;
    std::map<std::string, Bytes> before;
};

TEST_F(Convert, CommandLines)
{
    const Bytes header8x2 = tools::MakeHeader(8, 2, palette);
    Bytes matched = Texture(picture);
    matched[4 + 1] = 13;  // the top row's second pixel, in the texture's upper row
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // exact; a usage error is one line and where the help is
        std::map<std::string, Bytes> written;
    };
    const auto usageError = [](const std::string& message) {
        return "pelvane-convert: " + message + "\nTry 'pelvane-convert --help' for more information.\n";
    };
    const Case cases[] = {
        // Names: beside the input, into a folder, or as -o says.
        {{"to-bmp", "demo.0af"}, 0, "", {{"demo.0af.bmp", Joined(header, Counting(8, 1))}}},
        {{"to-bmp", "demo.0af", "demo.1af", "-o", "dir"},
         0,
         "",
         {{"dir/demo.0af.bmp", Joined(header, Counting(8, 1))}, {"dir/demo.1af.bmp", Joined(header, Counting(8, 101))}}},
        {{"to-bmp", "-o", "out.bmp", "demo.0af"}, 0, "", {{"out.bmp", Joined(header, Counting(8, 1))}}},
        {{"to-bmp", "-o", "dir/", "sub/demo.0af"}, 0, "", {{"dir/demo.0af.bmp", Joined(header, Counting(8, 51))}}},
        {{"to-bmp", "--", "-dash"}, 0, "", {{"-dash.bmp", Joined(header, Counting(8, 31))}}},
        {{"to-texture", "same.bmp"}, 0, "", {{"same", Texture(picture)}}},
        {{"to-texture", "SHOUT.BMP"}, 0, "", {{"SHOUT", Texture(picture)}}},
        {{"to-texture", "-o", "dir/t.r8", "same.bmp"}, 0, "", {{"dir/t.r8", Texture(picture)}}},
        // A texture of another length than the template's is noted: its
        // bitmap shows wrong.
        {{"to-bmp", "--template", "header8x2", "demo.0af"},
         0,
         "pelvane-convert: demo.0af: note: 8 bytes; the header template expects 16\n",
         {{"demo.0af.bmp", Joined(header8x2, Counting(8, 1))}}},
        {{"to-texture", "--template", "header8x2", "big.bmp"}, 0, "", {{"big", Texture(bigPicture)}}},

        // Save as Texture's question, answered by the option given (what
        // each kind of picture gives is Save as Texture's own test, in
        // picture_test), its notes, and its refusals.
        // A bitmap whose pixels are not all in its file only with
        // --accept-damaged, the missing pixels colour 0.
        {{"to-texture", "cut.bmp", "same.bmp"},
         1,
         "pelvane-convert: cut.bmp: The bitmap's pixels are not all in its file (its pixels end after 4 of the 8 "
         "bytes its size needs); it may still be being saved. Nothing was written; use --accept-damaged to convert "
         "it with the missing pixels colour 0.\n",
         {{"same", Texture(picture)}}},
        {{"to-texture", "--accept-damaged", "cut.bmp", "same.bmp"},
         0,
         "pelvane-convert: cut.bmp: note: The bitmap's pixels are not all in its file (its pixels end after 4 of "
         "the 8 bytes its size needs); the missing ones are colour 0.\n",
         {{"cut", {5, 6, 7, 8, 0, 0, 0, 0}}, {"same", Texture(picture)}}},
        {{"to-texture", "head-cut.bmp"},
         1,
         "pelvane-convert: head-cut.bmp: The bitmap's pixels are not all in its file (its pixels end after 5 of the 8 "
         "bytes its size needs); it may still be being saved. Nothing was written; use --accept-damaged to convert "
         "it with the missing pixels colour 0.\n",
         {}},
        {{"to-texture", "--accept-damaged", "head-cut.bmp"},
         0,
         "pelvane-convert: head-cut.bmp: note: The bitmap's pixels are not all in its file (its pixels end after 5 "
         "of the 8 bytes its size needs); the missing ones are colour 0.\n",
         {{"head-cut", {1, 2, 3, 4, 5, 0, 0, 0}}}},
        {{"to-texture", "--accept-damaged", "empty.bmp"}, 1, "pelvane-convert: empty.bmp: is empty\n", {}},
        {{"to-texture", "--keep-numbers", "other.bmp"}, 0, "", {{"other", Plus(Texture(picture), 1)}}},
        {{"to-texture", "foreign.bmp", "same.bmp"},
         1,
         "pelvane-convert: foreign.bmp: 1 of the 8 pixels have colours that the header template's palette lacks. "
         "Nothing was written; use --match-colours to give them the nearest colour the palette has, --dither "
         "to dither them from its colours, or "
         "--keep-numbers to keep each pixel's palette number.\n",
         {{"same", Texture(picture)}}},
        {{"to-texture", "--keep-numbers", "foreign.bmp"},
         0,
         "pelvane-convert: foreign.bmp: note: 1 of its 8 pixels show another colour in the header template's "
         "palette; each kept its number.\n",
         {{"foreign", Texture(picture)}}},
        {{"to-texture", "true.bmp"},
         1,
         "pelvane-convert: true.bmp: 1 of the 8 pixels have colours that the header template's palette lacks. "
         "Nothing was written; use --match-colours to give them the nearest colour the palette has, --dither "
         "to dither them from its colours (--keep-numbers "
         "is for 8-bit bitmaps only).\n",
         {}},
        {{"to-texture", "--keep-numbers", "true.bmp"},
         1,
         "pelvane-convert: true.bmp: is not an 8-bit bitmap and has no palette numbers to keep; --match-colours "
         "gives its pixels the nearest colour the palette has\n",
         {}},
        {{"to-texture", "--match-colours", "true.bmp"},
         0,
         "pelvane-convert: true.bmp: note: 1 of its 8 pixels had colours that the header template's palette "
         "lacks; each took the nearest colour the palette has.\n",
         {{"true", matched}}},
        {{"to-texture", "--dither", "true.bmp"},
         0,
         "pelvane-convert: true.bmp: note: 1 of its 8 pixels had colours that the header template's palette "
         "lacks; they were dithered from the colours the palette has.\n",
         {{"true", matched}}},
        {{"to-texture", "twice.bmp"},
         0,
         "pelvane-convert: twice.bmp: note: This bitmap is 8 \u00D7 4 pixels, twice the texture's size both ways; it "
         "was taken at half size, each block of pixels becoming their mean colour.\n",
         {{"twice", Texture(picture)}}},
        {{"to-texture", "--match-colours", "twice-foreign.bmp"},
         0,
         "pelvane-convert: twice-foreign.bmp: note: This bitmap is 8 \u00D7 4 pixels, twice the texture's size both "
         "ways; it was taken at half size, each block of pixels becoming their mean colour.\n"
         "pelvane-convert: twice-foreign.bmp: note: 1 of its 8 pixels had colours that the header template's "
         "palette lacks; each took the nearest colour the palette has.\n",
         {{"twice-foreign", Bytes{5, 6, 7, 8, 1, 2, 13, 4}}}},
        {{"to-bmp", "-o", "out.bmp", "rle4.bmp"}, 1, "pelvane-convert: rle4.bmp: is a bitmap already; use to-texture\n", {}},
        {{"to-texture", "tall.bmp"},
         1,
         "pelvane-convert: tall.bmp: This bitmap is 4 \u00D7 3 pixels; a texture for this header template must be "
         "4 \u00D7 2. Nothing was saved. Make a template of its size with pelvane-header --size 4x3 and pass it "
         "with --template.\n",
         {}},

        // Refusals, and the run going on past them.
        {{"to-bmp", "same.bmp"}, 1, "pelvane-convert: same.bmp: is a bitmap already; use to-texture\n", {}},
        {{"to-texture", "demo.r8"}, 1, "pelvane-convert: demo.r8: does not end in .bmp; name its texture with -o\n", {}},
        {{"to-texture", "-o", "dir", "demo.r8"},
         1,
         "pelvane-convert: demo.r8: does not end in .bmp; name its texture with -o and a file, not a folder\n",
         {}},
        {{"to-texture", "-o", "demo.tex", "demo.r8"}, 1, "pelvane-convert: demo.r8: is not a picture\n", {}},
        {{"to-texture", "junk.bmp", "same.bmp"},
         1,
         "pelvane-convert: junk.bmp: is not a picture\n",
         {{"same", Texture(picture)}}},
        {{"to-bmp", "demo.0af", "missing.0af", "same.bmp", "demo.1af"},
         1,
         "pelvane-convert: missing.0af: Cannot read \"missing.0af\": No such file or directory\n"
         "pelvane-convert: same.bmp: is a bitmap already; use to-texture\n",
         {{"demo.0af.bmp", Joined(header, Counting(8, 1))}, {"demo.1af.bmp", Joined(header, Counting(8, 101))}}},
        {{"to-bmp", "-o", "dir", "demo.0af", "sub/demo.0af"},
         1,
         "pelvane-convert: sub/demo.0af: its output \"dir/demo.0af.bmp\" is an earlier input's output too\n",
         {{"dir/demo.0af.bmp", Joined(header, Counting(8, 1))}}},
        // The same output, however it is spelt; "dir/.." is not taken for
        // here, as a link named dir would lead elsewhere.
        {{"to-bmp", "demo.0af", "./demo.0af", "sub/../demo.1af", "./sub/./../demo.1af"},
         1,
         "pelvane-convert: ./demo.0af: its output \"./demo.0af.bmp\" is an earlier input's output too\n"
         "pelvane-convert: ./sub/./../demo.1af: its output \"./sub/./../demo.1af.bmp\" is an earlier input's output "
         "too\n",
         {{"demo.0af.bmp", Joined(header, Counting(8, 1))}, {"demo.1af.bmp", Joined(header, Counting(8, 101))}}},
        {{"to-bmp", "-o", "dir/missing/x.bmp", "demo.0af"},
         1,
         "pelvane-convert: demo.0af: Cannot write \"dir/missing/x.bmp\": No such file or directory\n",
         {}},

        // An output that is an input, by any name: refused, nothing written.
        {{"to-bmp", "-o", "demo.0af", "demo.0af"},
         1,
         "pelvane-convert: demo.0af: its output \"demo.0af\" is an input; nothing was written\n",
         {}},
        {{"to-bmp", "-o", "alias", "demo.1af"},
         1,
         "pelvane-convert: demo.1af: its output \"alias\" is an input; nothing was written\n",
         {}},

        // A texture is a texture whatever its first bytes are.
        {{"to-bmp", "bm.r8", "one.r8", "none.r8"},
         0,
         "pelvane-convert: one.r8: note: 1 byte; the header template expects 8\n"
         "pelvane-convert: none.r8: note: 0 bytes; the header template expects 8\n",
         {{"bm.r8.bmp", Joined(header, Joined({'B', 'M'}, Counting(6, 1)))},
          {"one.r8.bmp", Joined(header, Counting(1, 7))},
          {"none.r8.bmp", header}}},

        // Names keep their bytes, and control characters are shown escaped.
        {{"to-bmp", "\xff\xfe.r8"}, 0, "", {{"\xff\xfe.r8.bmp", Joined(header, Counting(8, 41))}}},
        {{"to-bmp", "\x1b[2J\nfake.r8"},
         1,
         "pelvane-convert: \\x1b[2J\\x0afake.r8: Cannot read \"\\x1b[2J\\x0afake.r8\": No such file or directory\n",
         {}},

        // Templates that will not do: nothing is converted.
        {{"to-bmp", "--template", "long.r8", "demo.0af"},
         1,
         "pelvane-convert: \"long.r8\" cannot be the header template: it is no bitmap header: it does not start "
         "with \"BM\"\n",
         {}},
        {{"to-bmp", "--template", "nope", "demo.0af"},
         1,
         "pelvane-convert: \"nope\" cannot be the header template: there is no such file\n",
         {}},
        {{"to-bmp", "--template", "short", "demo.0af"},
         1,
         "pelvane-convert: \"short\" cannot be the header template: it holds 100 bytes; a header template needs 1078\n",
         {}},
        {{"to-bmp", "--template", "dir", "demo.0af"}, 1, "pelvane-convert: Cannot read \"dir\": Is a directory\n", {}},

        // Usage errors: nothing is read or written.
        {{}, 2, usageError("say to-bmp or to-texture"), {}},
        {{"convert", "demo.0af"}, 2, usageError("unknown command convert; say to-bmp or to-texture"), {}},
        {{"-o", "dir", "to-bmp", "demo.0af"}, 2, usageError("the command comes first: to-bmp or to-texture"), {}},
        {{"to-bmp"}, 2, usageError("no input files"), {}},
        {{"to-bmp", "--match-colours", "demo.0af"}, 2, usageError("--match-colours is for to-texture only"), {}},
        {{"to-bmp", "--keep-numbers", "demo.0af"}, 2, usageError("--keep-numbers is for to-texture only"), {}},
        {{"to-bmp", "--dither", "demo.0af"}, 2, usageError("--dither is for to-texture only"), {}},
        {{"to-bmp", "--accept-damaged", "demo.0af"}, 2, usageError("--accept-damaged is for to-texture only"), {}},
        {{"to-texture", "--keep-numbers", "--match-colours", "foreign.bmp"},
         2,
         usageError("--match-colours, --dither and --keep-numbers exclude each other"),
         {}},
        {{"to-bmp", "--frob", "demo.0af"}, 2, usageError("unknown option --frob"), {}},
        {{"to-bmp", "-frob", "demo.0af"}, 2, usageError("unknown option -frob"), {}},
        {{"to-bmp", "demo.0af", "-o"}, 2, usageError("-o needs a value"), {}},
        {{"to-bmp", "-o", "dir", "-o", "dir", "demo.0af"}, 2, usageError("-o is given twice"), {}},
        {{"to-bmp", "-o", "out", "demo.0af", "demo.1af"},
         2,
         usageError("with several inputs -o names an existing folder, and \"out\" is none"),
         {}},
        {{"to-bmp", "-o", "file", "demo.0af", "demo.1af"},
         2,
         usageError("with several inputs -o names an existing folder, and \"file\" is none"),
         {}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args)
            line += " " + arg;
        SCOPED_TRACE("pelvane-convert" + line);
        const Outcome run = RunWith(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        // Exactly these files, and no temporary file, are new or changed.
        EXPECT_EQ(Written(), c.written);
        for (auto& [name, bytes] : c.written)
            fs::remove(name);
    }
}

TEST_F(Convert, HelpAndVersionGoToStandardOutput)
{
    EXPECT_EQ(usage.rfind("usage: pelvane-convert to-bmp     [--template FILE] [--overwrite] [-o OUT] TEXTURE...\n", 0),
              0u);
    const Outcome version = RunWith({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "pelvane-convert 0.1\n");
    EXPECT_EQ(version.err, "");
    const Outcome help = RunWith({"to-texture", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, usage);
}

TEST_F(Convert, BitmapWrittenOutByHandGivesItsTexture)
{
    // 3 x 2 pixels, top row first (a negative height), palette entries 0
    // and 1 of the template's, rows padded with 0xAA.
    const Bytes bitmap = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,  // file header: 70 bytes, pixels at 62
        40, 0, 0, 0, 3, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF,  // 3 x -2
        1, 0, 8, 0, 0, 0, 0, 0, 8, 0, 0, 0,               // 8 bits, uncompressed, 8 pixel bytes
        0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
        7, 255, 0, 0, 7, 254, 1, 0,                       // (0, 255, 7) and (1, 254, 7), as blue, green, red
        1, 0, 1, 0xAA,                                    // top row
        0, 0, 1, 0xAA,                                    // bottom row
    };
    WriteFile("header3x2", tools::MakeHeader(3, 2, palette));
    WriteFile("hand.bmp", bitmap);
    const Outcome run = RunWith({"to-texture", "--template", "header3x2", "hand.bmp"});
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile("hand"), (Bytes{0, 0, 1, 0, 1, 0, 1, 0}));
}

// One run replacing more than the history's allowance: every texture it
// replaced can still be brought back, the first as well as the last.
TEST_F(Convert, ALargeRunKeepsEveryTextureItReplaces)
{
    const std::string settings = "[History]\nMegaBytes=1\n";
    WriteFile(state / "pelvane.ini", Bytes(settings.begin(), settings.end()));
    std::vector<std::string> args{"to-texture"};
    for (const char* name : {"a", "b", "c"}) {
        WriteFile(name, Counting(400 << 10, static_cast<unsigned char>(name[0])));
        WriteFile(std::string(name) + ".bmp", ReadFile("same.bmp"));
        args.push_back(std::string(name) + ".bmp");
    }
    const Outcome run = RunWith(args);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.status, 0);
    for (const char* name : {"a", "b", "c"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFile(name), Texture(picture));
        ASSERT_EQ(RunWith({"restore", "--no-history", name}).status, 0);
        EXPECT_EQ(ReadFile(name), Counting(400 << 10, static_cast<unsigned char>(name[0])));
    }
}

// "2001-09-09 03:46:40": a time as history writes it, in local time.
std::string LocalText(std::time_t seconds)
{
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Every texture to-texture replaces can be brought back: history lists
// the versions oldest first under numbers that a restore does not move,
// each dated by when its bytes became the texture, then the texture as it
// is now; restore says what it put back, and keeps what it replaces.
TEST_F(Convert, HistoryAndRestoreByNumbersThatStay)
{
    const Bytes painted = Texture(picture), old = Counting(8, 77);
    WriteFile("same", old);
    const std::time_t made = 1000000000;  // when the old bytes were written, long before they were replaced
    const timespec times[2] = {{made, 0}, {made, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "same", times, 0), 0);
    const std::string first = LocalText(made);
    ASSERT_EQ(RunWith({"to-texture", "same.bmp"}).status, 0);
    ASSERT_EQ(RunWith({"to-texture", "same.bmp"}).status, 0);  // the same bytes again: nothing more to keep
    const std::string tryHelp = "Try 'pelvane-convert --help' for more information.\n";

    // In order: each step's command, its exit status, what it says (DATE
    // for a time of this run), and the texture's bytes afterwards.
    struct Step {
        std::vector<std::string> args;
        int status;
        std::string out, err;
        Bytes after;
    };
    const Step steps[] = {
        {{"history", "same"}, 0,
         "1  " + first + "  8 bytes  first kept\n"
         "now  DATE  8 bytes  the texture as it is\n", "", painted},
        {{"restore", "same"}, 0, "same: put back version 1, made " + first + ", 8 bytes; the bytes it replaced are version 2\n",
         "", old},
        // The same restore twice: the same texture, written once.
        {{"restore", "--version", "1", "same"}, 0,
         "same: holds version 1, made " + first + ", 8 bytes already; nothing was written\n", "", old},
        {{"restore", "--version=2", "same"}, 0,
         "same: put back version 2, made DATE, 8 bytes; the bytes it replaced are version 3\n", "", painted},
        {{"restore", "--version", "1", "same"}, 0, "same: put back version 1, made " + first + ", 8 bytes; the bytes it replaced are version 4\n", "", old},
        {{"restore", "--version", "2", "same"}, 0, "same: put back version 2, made DATE, 8 bytes; the bytes it replaced are version 5\n", "", painted},
        {{"history", "same"}, 0,
         "1  " + first + "  8 bytes  first kept\n2  DATE  8 bytes\n3  DATE  8 bytes\n4  DATE  8 bytes\n5  DATE  8 bytes\n"
         "now  DATE  8 bytes  the texture as it is, the bytes of versions 2, 4\n", "", painted},
        {{"restore", "--no-history", "--version", "1", "same"}, 0,
         "same: put back version 1, made " + first + ", 8 bytes; the bytes it replaced were not kept (--no-history)\n", "", old},
        {{"restore", "--version", "9", "same"}, 1, "",
         "pelvane-convert: same: there is no version 9; versions 1 to 5 are kept (pelvane-convert history)\n", old},
        {{"restore", "--version", "0", "same"}, 2, "",
         "pelvane-convert: --version takes a number from 1, the oldest version kept\n" + tryHelp, old},
        {{"history", "same", "demo.0af"}, 2, "", "pelvane-convert: history takes one texture\n" + tryHelp, old},
        {{"to-bmp", "--no-history", "demo.0af"}, 2, "",
         "pelvane-convert: --no-history is for to-texture and restore only\n" + tryHelp, old},
        // A texture none of whose versions is kept, and none at all.
        {{"history", "demo.0af"}, 0, "now  DATE  8 bytes  the texture as it is\n",
         "pelvane-convert: demo.0af: no versions of it are kept\n", old},
        {{"restore", "demo.0af"}, 1, "", "pelvane-convert: demo.0af: no versions of it are kept\n", old},
        {{"history", "missing"}, 1, "",
         "pelvane-convert: missing: there is no such file, and no versions of it are kept\n", old},
        {{"restore", "--version", "1", "missing"}, 1, "",
         "pelvane-convert: missing: there is no such file, and no versions of it are kept\n", old},
        {{"history", "dir"}, 1, "", "pelvane-convert: dir: \"dir\" is a folder, not a texture\n", old},
    };
    const std::regex date("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d");
    for (const Step& step : steps) {
        std::string trace;
        for (const std::string& arg : step.args)
            trace += arg + " ";
        SCOPED_TRACE(trace);
        const Outcome run = RunWith(step.args);
        EXPECT_EQ(run.status, step.status);
        EXPECT_EQ(std::regex_replace(run.out, date, "DATE"), std::regex_replace(step.out, date, "DATE")) << run.out;
        EXPECT_EQ(run.err, step.err);
        EXPECT_EQ(ReadFile("same"), step.after);
    }

    // A texture removed since: its versions are listed, and the newest put back.
    fs::remove("same");
    Outcome run = RunWith({"history", "same"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 5) << run.out;
    EXPECT_EQ(run.err, "pelvane-convert: same: there is no such file now; restore puts the newest version back\n");
    run = RunWith({"restore", "same"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(std::regex_replace(run.out, date, "DATE"),
              "same: put back version 5, made DATE, 8 bytes; there was no file to keep\n");
    EXPECT_EQ(ReadFile("same"), old);

    // Past the history's limits the oldest version goes, and the restore says
    // that the numbers moved.
    const std::string settings = "[History]\nVersionsPerTexture=5\n";
    WriteFile(state / "pelvane.ini", Bytes(settings.begin(), settings.end()));
    WriteFile("same", Counting(8, 99));  // bytes no version holds, to be kept
    run = RunWith({"restore", "--version", "2", "same"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(std::regex_replace(run.out, date, "DATE"),
              "same: put back version 2, made DATE, 8 bytes; the bytes it replaced are version 5 (the oldest version "
              "went, past the history's limits: the others' numbers are 1 lower)\n");
    EXPECT_EQ(ReadFile("same"), painted);
    EXPECT_EQ(RunWith({"history", "same"}).out.find(first), std::string::npos);
}

// A damaged version is listed with why, and restore refuses it; one kept
// before versions had their checksum is listed as unchecked, and restored.
TEST_F(Convert, ADamagedVersionIsListedAndNotRestored)
{
    WriteFile("same", Counting(8, 1));
    ASSERT_EQ(RunWith({"to-texture", "same.bmp"}).status, 0);
    WriteFile("same", Counting(8, 2));
    ASSERT_EQ(RunWith({"to-texture", "same.bmp"}).status, 0);
    const std::vector<TextureVersion> versions = TextureHistory(history).Versions("same");
    ASSERT_EQ(versions.size(), 2u);
    fs::resize_file(versions[0].file, 3);
    fs::remove(versions[1].file + ".sum");

    Outcome run = RunWith({"history", "same"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(std::regex_match(run.out, std::regex("1  [-0-9]{10} [:0-9]{8}  8 bytes  unchecked  first kept\n"
                                                     "2  [-0-9]{10} [:0-9]{8}  3 bytes  damaged \\(cut short: 3 of 8 "
                                                     "bytes\\)\n"
                                                     "now  [-0-9]{10} [:0-9]{8}  8 bytes  the texture as it is\n")))
        << run.out;
    run = RunWith({"restore", "same"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pelvane-convert: same: The version of " + versions[0].time
                           + " is damaged (cut short: 3 of 8 bytes); nothing was restored\n");
    EXPECT_EQ(ReadFile("same"), Texture(picture));
    EXPECT_EQ(RunWith({"restore", "--version", "1", "same"}).status, 0);
    EXPECT_EQ(ReadFile("same"), Counting(8, 1));
}

// Where no copy can be kept, the texture is not replaced unless the user
// says so with --no-history.
TEST_F(Convert, NoCopyNoReplacementWithoutNoHistory)
{
    const Bytes old = Counting(8, 5);
    WriteFile("same", old);
    history = folder / "file/history";  // under a file: cannot be made
    Outcome run = RunWith({"to-texture", "same.bmp", "demo.0af.bmp"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("pelvane-convert: same.bmp: no copy of \"same\" could be kept in the history (", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("); nothing was written. --no-history replaces it without one\n"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile("same"), old);
    run = RunWith({"to-texture", "--no-history", "same.bmp"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile("same"), Texture(picture));
    EXPECT_EQ(RunWith({"restore", "same"}).status, 1);
    EXPECT_EQ(ReadFile("same"), Texture(picture));
}

// to-bmp never replaces a file that holds other bytes without --overwrite:
// the file is left as it is (the same file, not a copy put in its place),
// its line names it and the option, and the rest of the batch goes on.
TEST_F(Convert, ABitmapHoldingOtherBytesIsReplacedOnlyWithOverwrite)
{
    const Bytes bitmap0 = Joined(header, Counting(8, 1)), bitmap1 = Joined(header, Counting(8, 101));
    const Bytes other = Joined(header, Counting(8, 2));  // the bitmap's length, one texture byte apart
    // What is at stake: nothing of the texture's picture, a repaint, or
    // bytes that are no picture.
    const std::string itself = "\" holds this texture in another header and was left as it is; --overwrite "
                               "rewrites it\n";
    const std::string repaint = "\" holds a repaint not yet put back and was left as it is; to-texture puts it "
                                "back, --overwrite loses it\n";
    const std::string refused = "\" holds other bytes and was left as it is; --overwrite replaces it\n";
    Picture square(16, Bytes(16));  // a texture of a size of its own, 16 x 16
    for (std::size_t i = 0; i < 256; ++i)
        square[i / 16][i % 16] = static_cast<unsigned char>(i % 16);
    BitmapLayout small;  // a 16-colour palette: another header
    small.palette = Colours(palette, 0, 16);
    WriteFile("t.r8", Texture(picture));
    WriteFile("sq.r8", Texture(square));
    struct Case {
        std::string name;
        std::map<std::string, Bytes> existing;  // before the run
        std::vector<std::string> args;
        int status;
        std::string err;
        std::map<std::string, Bytes> after;  // the outputs, existing or not, afterwards
    };
    const Case cases[] = {
        {"other bytes of the same length",
         {{"demo.0af.bmp", other}},
         {"to-bmp", "demo.0af", "demo.1af"},
         1,
         "pelvane-convert: demo.0af: \"demo.0af.bmp" + repaint,
         {{"demo.0af.bmp", other}, {"demo.1af.bmp", bitmap1}}},
        {"a longer file that begins with the bitmap",
         {{"demo.0af.bmp", Joined(bitmap0, {0})}},
         {"to-bmp", "demo.0af"},
         1,
         "pelvane-convert: demo.0af: \"demo.0af.bmp" + itself,
         {{"demo.0af.bmp", Joined(bitmap0, {0})}}},
        {"the texture in a bitmap of another palette",
         {{"t.r8.bmp", ReadFile("same.bmp")}},
         {"to-bmp", "t.r8"},
         1,
         "pelvane-convert: t.r8: \"t.r8.bmp" + itself,
         {{"t.r8.bmp", ReadFile("same.bmp")}}},
        {"a repaint: its numbers show other colours",
         {{"t.r8.bmp", ReadFile("other.bmp")}},
         {"to-bmp", "t.r8"},
         1,
         "pelvane-convert: t.r8: \"t.r8.bmp" + repaint,
         {{"t.r8.bmp", ReadFile("other.bmp")}}},
        {"a repaint with a colour the palette lacks",
         {{"t.r8.bmp", ReadFile("true.bmp")}},
         {"to-bmp", "t.r8"},
         1,
         "pelvane-convert: t.r8: \"t.r8.bmp" + repaint,
         {{"t.r8.bmp", ReadFile("true.bmp")}}},
        {"a texture of a size of its own, in another header",
         {{"sq.r8.bmp", Bitmap(small, square)}},
         {"to-bmp", "sq.r8"},
         1,
         "pelvane-convert: sq.r8: note: a 16 \u00d7 16 texture; the header template's palette at that size\n"
         "pelvane-convert: sq.r8: \"sq.r8.bmp" + itself,
         {{"sq.r8.bmp", Bitmap(small, square)}}},
        {"named by -o",
         {{"dir/mine.bmp", Counting(3)}},
         {"to-bmp", "-o", "dir/mine.bmp", "demo.0af"},
         1,
         "pelvane-convert: demo.0af: \"dir/mine.bmp" + refused,
         {{"dir/mine.bmp", Counting(3)}}},
        {"--overwrite replaces them",
         {{"demo.0af.bmp", other}, {"demo.1af.bmp", Counting(3)}},
         {"to-bmp", "--overwrite", "demo.0af", "demo.1af"},
         0,
         "",
         {{"demo.0af.bmp", bitmap0}, {"demo.1af.bmp", bitmap1}}},
        {"the bitmap already: left as it is",
         {{"demo.0af.bmp", bitmap0}},
         {"to-bmp", "demo.0af", "demo.1af"},
         0,
         "",
         {{"demo.0af.bmp", bitmap0}, {"demo.1af.bmp", bitmap1}}},
        {"the bitmap already, with --overwrite: left as it is too",
         {{"demo.0af.bmp", bitmap0}},
         {"to-bmp", "--overwrite", "demo.0af"},
         0,
         "",
         {{"demo.0af.bmp", bitmap0}}},
        {"an empty file holds nothing to lose", {{"demo.0af.bmp", {}}}, {"to-bmp", "demo.0af"}, 0, "",
         {{"demo.0af.bmp", bitmap0}}},
        {"to-texture keeps what it replaces in the history instead",
         {},
         {"to-texture", "--overwrite", "same.bmp"},
         2,
         "pelvane-convert: --overwrite is for to-bmp only; to-texture keeps the textures it replaces in the "
         "history\nTry 'pelvane-convert --help' for more information.\n",
         {{"same", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, ino_t> inodes;
        for (const auto& [name, bytes] : c.existing) {
            WriteFile(name, bytes);
            inodes[name] = fs::status(name).type() == fs::file_type::regular ? InodeOf(name) : 0;
        }
        const Outcome run = RunWith(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        for (const auto& [name, bytes] : c.after) {
            if (c.status == 2) {
                EXPECT_FALSE(fs::exists(name)) << name;
                continue;
            }
            EXPECT_EQ(ReadFile(name), bytes) << name;
            // A file that keeps its bytes was not written at all.
            if (const auto old = c.existing.find(name); old != c.existing.end() && old->second == bytes) {
                EXPECT_EQ(InodeOf(name), inodes[name]) << name;
            }
        }
        for (const auto& [name, bytes] : c.after)
            fs::remove(name);
    }
    // A device is written, whatever it holds.
    EXPECT_EQ(RunWith({"to-bmp", "-o", "/dev/null", "demo.0af"}).status, 0);
}

TEST_F(Convert, RoundTripKeepsTheSimulatorsNamesAndBytes)
{
    WriteFile("header2", tools::MakeHeader(256, 256, tools::RampPalette()));
    std::vector<std::string> textures = {"to-bmp"}, bitmaps = {"to-texture"};
    for (int slot = 0; slot < 10; ++slot) {
        WriteFile("demo." + std::to_string(slot) + "af", tools::AircraftTexture(slot));
        textures.push_back("demo." + std::to_string(slot) + "af");
        bitmaps.push_back(textures.back() + ".bmp");
    }
    ASSERT_EQ(RunWith(textures).status, 0);
    for (int slot = 0; slot < 10; ++slot)
        fs::remove("demo." + std::to_string(slot) + "af");
    const Outcome run = RunWith(bitmaps);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.status, 0);
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ(ReadFile("demo." + std::to_string(slot) + "af"), tools::AircraftTexture(slot)) << slot;
}

// A texture of any length goes into a bitmap byte for byte, and the
// padding bytes of rows that are not a multiple of 4 wide come back. A
// bitmap that is the template and a texture of another length is a
// picture: one cut short is taken only with --accept-damaged, its missing
// pixels colour 0; a longer one gives its pixels. Either way the texture
// is the template's length, its padding 0. The template alone has no
// pixels to take.
TEST_F(Convert, RoundTripKeepsTexturesOfAnyLengthAndTheirPadding)
{
    WriteFile("header3x2", tools::MakeHeader(3, 2, palette));  // rows of 3 pixels and a padding byte
    std::vector<std::string> textures = {"to-bmp", "--template", "header3x2"};
    std::vector<std::string> bitmaps = {"to-texture", "--accept-damaged", "--template", "header3x2"};
    std::map<std::string, Bytes> expected;
    for (const std::size_t length : {0u, 1u, 7u, 8u, 9u, 70000u}) {
        const std::string name = "t" + std::to_string(length) + ".r8";
        expected[name] = Counting(length, 200);  // padding bytes 203 and 207 where there are any
        WriteFile(name, expected[name]);
        textures.push_back(name);
        bitmaps.push_back(name + ".bmp");
    }
    Outcome run = RunWith(textures);
    const std::string expects = " bytes; the header template expects 8\n";
    EXPECT_EQ(run.err, "pelvane-convert: t0.r8: note: 0" + expects
                           + "pelvane-convert: t1.r8: note: 1 byte; the header template expects 8\n"
                           + "pelvane-convert: t7.r8: note: 7" + expects + "pelvane-convert: t9.r8: note: 9" + expects
                           + "pelvane-convert: t70000.r8: note: 70000" + expects);
    ASSERT_EQ(run.status, 0);
    for (const auto& [name, texture] : expected) {
        EXPECT_EQ(ReadFile(name + ".bmp"), Joined(tools::MakeHeader(3, 2, palette), texture)) << name;
        fs::remove(name);
    }
    run = RunWith(bitmaps);
    const std::string note = ": note: The bitmap's pixels are not all in its file (its pixels end after ";
    EXPECT_EQ(run.err, "pelvane-convert: t0.r8.bmp: This bitmap cannot be read: its pixels end after 0 of the 8 bytes "
                       "its size needs. Nothing was saved.\npelvane-convert: t1.r8.bmp" + note + "1 of the 8 bytes its size needs); the missing ones are "
                       "colour 0.\npelvane-convert: t7.r8.bmp" + note + "7 of the 8 bytes its size needs); the "
                       "missing ones are colour 0.\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(fs::exists("t0.r8"));
    const Bytes pixels = {200, 201, 202, 0, 204, 205, 206, 0};
    EXPECT_EQ(ReadFile("t1.r8"), Bytes({200, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ReadFile("t7.r8"), pixels);
    EXPECT_EQ(ReadFile("t8.r8"), expected["t8.r8"]);
    EXPECT_EQ(ReadFile("t9.r8"), pixels);
    EXPECT_EQ(ReadFile("t70000.r8"), pixels);
}

// A texture whose length is that of a square of 16 to 2048 pixels a side,
// other than the template's, becomes a bitmap of its own size with the
// template's palette, and says so; any other length keeps the template's
// header, shows as far as it goes, and is noted with the length expected.
TEST_F(Convert, SquareTexturesOfTheirOwnSize)
{
    const Bytes header256 = tools::MakeHeader(256, 256, palette);
    WriteFile("header256", header256);
    // The template's header made for 128 x 128, written out by hand: the
    // file size (1078 + 16384), width, height and image size change, and
    // nothing else.
    Bytes header128 = header256;
    const std::pair<std::size_t, Bytes> fields[] = {
        {2, {0x36, 0x44, 0, 0}}, {18, {128, 0, 0, 0}}, {22, {128, 0, 0, 0}}, {34, {0, 0x40, 0, 0}}};
    for (const auto& [at, bytes] : fields)
        std::copy(bytes.begin(), bytes.end(), header128.begin() + static_cast<long>(at));
    ASSERT_EQ(HeaderTemplate(header256, "header256").AtSize(128, 128), header128);

    struct Case {
        std::size_t length;
        int side;  // 0: shown with the template's own header
    };
    const Case cases[] = {{16 * 16, 16},     {17 * 20, 17},     {64 * 64, 64},        {128 * 128, 128},
                          {256 * 256, 0},    {512 * 512, 512},  {2048 * 2048, 2048},  {2049 * 2049, 0},
                          {2049 * 2052, 0},  {15 * 16, 0},      {65535, 0},           {65537, 0}};
    for (const Case& c : cases) {
        const std::string name = "t" + std::to_string(c.length) + ".r8";
        SCOPED_TRACE(name);
        const Bytes texture = Counting(c.length, 3);
        WriteFile(name, texture);
        const Outcome run = RunWith({"to-bmp", "--template", "header256", name});
        EXPECT_EQ(run.status, 0);
        const std::string size = std::to_string(c.side) + " \u00D7 " + std::to_string(c.side);
        const std::string note =
            c.side != 0         ? "a " + size + " texture; the header template's palette at that size"
            : c.length != 65536 ? std::to_string(c.length) + " bytes; the header template expects 65536"
                                : "";
        EXPECT_EQ(run.err, note.empty() ? "" : "pelvane-convert: " + name + ": note: " + note + "\n");
        const Bytes expectedHeader = c.side == 128 ? header128
                                     : c.side != 0 ? HeaderTemplate(header256, "header256").AtSize(c.side, c.side)
                                                   : header256;
        EXPECT_EQ(ReadFile(name + ".bmp"), Joined(expectedHeader, texture));
        fs::remove(name + ".bmp");
    }

    // Back to a texture: over one of its size, byte for byte; elsewhere
    // only with --own-size.
    const std::string name = "t16384.r8";
    const Bytes texture = Counting(128 * 128, 3);
    ASSERT_EQ(RunWith({"to-bmp", "--template", "header256", name}).status, 0);
    const Outcome over = RunWith({"to-texture", "--template", "header256", name + ".bmp"});
    EXPECT_EQ(over.err, "");
    EXPECT_EQ(over.status, 0);
    EXPECT_EQ(ReadFile(name), texture);
    const Outcome refused = RunWith({"to-texture", "--template", "header256", "-o", "new.r8", name + ".bmp"});
    EXPECT_EQ(refused.err, "pelvane-convert: t16384.r8.bmp: This bitmap is 128 \u00D7 128 pixels; the header "
                           "template's textures are 256 \u00D7 256. Nothing was written; use --own-size to write a "
                           "texture of its size with the template's palette, or make a template of its size with "
                           "pelvane-header --size 128x128 and pass it with --template.\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_FALSE(fs::exists("new.r8"));
    const Outcome own =
        RunWith({"to-texture", "--template", "header256", "--own-size", "-o", "new.r8", name + ".bmp"});
    EXPECT_EQ(own.err, "");
    EXPECT_EQ(own.status, 0);
    EXPECT_EQ(ReadFile("new.r8"), texture);
    EXPECT_EQ(RunWith({"to-bmp", "--own-size", name}).status, 2);
}

// A texture converted over one that exists keeps its numbers of a colour
// the template holds at several: the simulator may tell them apart.
TEST_F(Convert, EqualColoursKeepTheNumbersOfTheTextureReplaced)
{
    tools::Palette twoBlacks = palette;
    twoBlacks[3] = twoBlacks[5] = {0, 0, 0};
    WriteFile("header-blacks", tools::MakeHeader(4, 2, twoBlacks));
    ColourPicture colours(2, std::vector<Colour>(4, Colour{0, 0, 0}));
    colours[1] = {{1, 254, 7}, {2, 253, 7}, {6, 249, 7}, {7, 248, 7}};
    WriteFile("blacks.bmp", TrueColourBitmap(colours));
    WriteFile("t.r8", Texture({{5, 1, 3, 5}, {1, 2, 6, 7}}));
    const Outcome replaced = RunWith({"to-texture", "--template", "header-blacks", "-o", "t.r8", "blacks.bmp"});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(replaced.err, "pelvane-convert: blacks.bmp: note: 4 of its 8 pixels have a colour that the header "
                            "template's palette holds at several numbers; each kept the number the texture it "
                            "replaces had there where that number has its colour, and took the first number of its "
                            "colour elsewhere.\n");
    EXPECT_EQ(ReadFile("t.r8"), Texture({{5, 3, 3, 5}, {1, 2, 6, 7}}));
    // With no texture there, each takes the first.
    EXPECT_EQ(RunWith({"to-texture", "--template", "header-blacks", "-o", "new.r8", "blacks.bmp"}).err, "");
    EXPECT_EQ(ReadFile("new.r8"), Texture({{3, 3, 3, 3}, {1, 2, 6, 7}}));
}

TEST_F(Convert, TemplateIsLookedForAsAtStart)
{
    fs::remove("header2");
    const DataFolders folders{folder / "home", {folder / "system"}};
    const Outcome missing = RunWith({"to-bmp", "demo.0af"}, folders);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "pelvane-convert: No header template was found. Looked for \"" + folder / "header2"
                               + "\", \"" + folder / "home/pelvane/header2" + "\", \""
                               + folder / "system/pelvane/header2"
                               + "\". To make one, run \"pelvane-header --install\" or install the pelvane package.\n");
    EXPECT_FALSE(Exists("demo.0af.bmp"));

    fs::create_directories(folder / "system/pelvane");
    const Bytes systemHeader = tools::MakeHeader(4, 2, tools::RampPalette());
    WriteFile(folder / "system/pelvane/header2", systemHeader);
    const Outcome found = RunWith({"to-bmp", "demo.0af"}, folders);
    EXPECT_EQ(found.err, "");
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(ReadFile("demo.0af.bmp"), Joined(systemHeader, Counting(8, 1)));
}

// A template the user names is taken, or refused with the same words, by
// pelvane-convert --template, pelvane-header --export-palette and the
// program's Header Template dialog (UsableTemplateAt): a name that is not
// there is no lookup that found nothing, and a header with a problem is
// refused even where it has a palette.
TEST_F(Convert, ATemplateTheUserNamesIsTakenOrRefusedAlikeByEveryTool)
{
    WriteFile("compressed", With32(tools::MakeHeader(4, 2, palette), 30, BiRle8));
    const auto cannot = [](const std::string& name, const std::string& why) {
        return "\"" + name + "\" cannot be the header template: " + why;
    };
    struct Case {
        std::string name;
        std::string refusal;  // empty: taken
    };
    const Case cases[] = {
        {"missing", cannot("missing", "there is no such file")},
        {"long.r8", cannot("long.r8", "it is no bitmap header: it does not start with \"BM\"")},
        {"short", cannot("short", "it holds 100 bytes; a header template needs 1078")},
        {"compressed", cannot("compressed", "it is the header of a compressed bitmap; a texture's pixels are not "
                                            "compressed")},
        {"dir", "Cannot read \"dir\": Is a directory"},
        {"header2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool taken = c.refusal.empty();
        const Outcome convert = RunWith({"to-bmp", "--template", c.name, "demo.0af"});
        EXPECT_EQ(convert.status, taken ? 0 : 1);
        EXPECT_EQ(convert.err, taken ? "" : "pelvane-convert: " + c.refusal + "\n");
        EXPECT_EQ(Exists("demo.0af.bmp"), taken);
        std::ostringstream out, err;
        EXPECT_EQ(tools::RunHeaderCommand({"--export-palette", "p.gpl", c.name}, out, err), taken ? 0 : 1);
        EXPECT_EQ(err.str(), taken ? "" : "pelvane-header: " + c.refusal + "\n");
        EXPECT_EQ(Exists("p.gpl"), taken);
        try {
            EXPECT_EQ(UsableTemplateAt(c.name).Place(), c.name);
            EXPECT_TRUE(taken) << "the window takes it";
        } catch (const FailureCode& failure) {
            EXPECT_EQ(failure.Description, c.refusal) << "the window";
        }
        fs::remove("demo.0af.bmp");
        fs::remove("p.gpl");
    }
}

TEST_F(Convert, AnUnwritableFolderFailsItsFilesAlone)
{
    if (RerunUnprivileged())
        return;
    fs::create_directory("locked");
    WriteFile("locked/demo.5af", Counting(8, 5));
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string denied = std::strerror(EACCES);

    Outcome run = RunWith({"to-bmp", "locked/demo.5af", "demo.0af"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pelvane-convert: locked/demo.5af: Cannot write \"locked/demo.5af.bmp\": " + denied + "\n");
    EXPECT_EQ(ReadFile("demo.0af.bmp"), Joined(header, Counting(8, 1)));

    run = RunWith({"to-bmp", "-o", "locked", "demo.0af", "demo.1af"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pelvane-convert: demo.0af: Cannot write \"locked/demo.0af.bmp\": " + denied
                           + "\npelvane-convert: demo.1af: Cannot write \"locked/demo.1af.bmp\": " + denied + "\n");
    EXPECT_EQ(FilesUnder("locked").size(), 1u);
}

}  // namespace

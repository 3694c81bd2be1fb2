// The tools' command lines: each command line's exit status, exact
// output and the files it writes.
#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "BitmapWriter.h"
#include "TempFolder.h"
#include "tools/BitmapHeader.h"
#include "tools/HeaderCommand.h"
#include "tools/SampleTextures.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

namespace fs = std::filesystem;

// What a command gave back: its exit status and everything it wrote to standard output and to
// standard error.
struct Outcome {
    int status;
    std::string out, err;
};

Outcome RunCommand(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    // Runs the header command inside the test process, with string streams taking the two outputs,
    // so no program is started.
    const int status = tools::RunHeaderCommand(args, out, err);
    return {status, out.str(), err.str()};
}

// The usage as the command gives it for --help: the cases below expect it
// wherever help is asked for, and HelpNamesEveryOption checks what it says.
const std::string& Usage()
{
    // Built on the first call and kept for the rest of the test run, so every case compares
    // against the same text.
    static const std::string usage = RunCommand({"--help"}).out;
    return usage;
}

// The palette part of a header as a bitmap holds it: blue, green, red, 0.
Bytes PaletteBytes(const std::vector<Colour>& colours)
{
    // 256 entries of 4 bytes each. Entries past colours.size() and every fourth byte stay zero, so
    // unused entries are black.
    Bytes bytes(1024, 0);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        bytes[4 * i] = colours[i].blue;
        bytes[4 * i + 1] = colours[i].green;
        bytes[4 * i + 2] = colours[i].red;
    }
    return bytes;
}

Bytes PaletteOf(const Bytes& header)
{
    // The palette fills bytes 54 to 1077: it comes after the 14-byte file header and the 40-byte
    // information header, and before the pixels at 1078.
    return Bytes(header.begin() + 54, header.begin() + 1078);
}

std::vector<Colour> OurPalette()
{
    const tools::Palette ramp = tools::RampPalette();
    return {ramp.begin(), ramp.end()};
}

// An 8-bit palette bitmap of 4 x 1 pixels holding `entries` palette entries.
Bytes PaletteBitmap(std::size_t entries, std::size_t infoHeaderSize = 40)
{
    BitmapLayout layout;
    layout.infoHeaderSize = infoHeaderSize;
    layout.width = 4;
    layout.height = 1;
    layout.palette = TestPalette(entries);
    // Four pixel bytes fill the one row exactly, so no padding follows it.
    return BitmapFile(layout, {0, 1, 1, 0});
}

class ToolCommandTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder, and FilesIn counts what is left in it.
    TempFolder folder;
};

TEST_F(ToolCommandTest, SizesGiveTheirWidthHeightAndFileSize)
{
    struct Case {
        std::vector<std::string> options;
        std::uint32_t width, height;
        std::uint32_t fileSize, pixelBytes;
    };
    // 512 x 256 is 131072 pixel bytes, plus 1078 makes 132150. "3X5" shows that an upper-case X is
    // accepted; its rows of 3 pixels pad to 4 bytes, so 5 rows take 20 bytes and the file takes
    // 1098.
    const Case cases[] = {
        {{}, 256, 256, 66614, 65536},
        {{"--size", "512x256"}, 512, 256, 132150, 131072},
        {{"--size", "256x512"}, 256, 512, 132150, 131072},
        {{"--size", "3X5"}, 3, 5, 1098, 20},
        {{"--size", "5x2"}, 5, 2, 1094, 16},
        {{"--size", "1x1"}, 1, 1, 1082, 4},
        {{"--size", "65536x1"}, 65536, 1, 66614, 65536},
        {{"--size", "1x65536"}, 1, 65536, 263222, 262144},
        {{"--size", "16x16", "--size", "8x4"}, 8, 4, 1110, 32},  // the last one counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        const std::string output = folder / "header2";
        WriteFile(output, Bytes(5000, 'o'));  // an old, longer file: replaced whole
        std::vector<std::string> args = c.options;
        args.push_back("--overwrite");
        args.push_back(output);
        const Outcome run = RunCommand(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        const Bytes header = ReadFile(output);
        // A 1078-byte file after a 5000-byte one shows that the old bytes were not merely written
        // over at the front.
        ASSERT_EQ(header.size(), 1078u);
        EXPECT_EQ(Field32(header, 2), c.fileSize);
        EXPECT_EQ(Field32(header, 18), c.width);
        EXPECT_EQ(Field32(header, 22), c.height);
        EXPECT_EQ(Field32(header, 34), c.pixelBytes);
        EXPECT_EQ(PaletteOf(header), PaletteBytes(OurPalette()));
    }
    // Only header2 remains after all the cases, so no scratch file is left beside it.
    EXPECT_EQ(FilesIn(folder.path()), 1u);
}

TEST_F(ToolCommandTest, HelpAndUsageErrors)
{
    const std::string output = folder / "header2";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    // The short form of a usage error: one line saying what is wrong, and one line pointing to
    // --help.
    const auto usage = [](const std::string& message) {
        return "pelvane-header: " + message + "\nTry 'pelvane-header --help' for more information.\n";
    };
    const std::string sizeForm = "--size takes WIDTHxHEIGHT, such as 512x512";
    const std::string range = "pelvane-header: width and height must be from 1 to 65536\n";
    // Status 2 is for a command line that cannot be parsed. A size that parses but is out of range
    // gets status 1, with no pointer to the help. Asking for help wins over everything else on the
    // line, even when an output file is named.
    const Case cases[] = {
        {{"--help"}, 0, Usage(), ""},
        {{"-h", output}, 0, Usage(), ""},
        {{"--size"}, 2, "", usage("--size needs a value")},
        {{"--export-palette"}, 2, "", usage("--export-palette needs a value")},
        {{output, "--palette-from"}, 2, "", usage("--palette-from needs a value")},
        {{"--size", "512", output}, 2, "", usage(sizeForm)},
        {{"--size", "512x", output}, 2, "", usage(sizeForm)},
        {{"--size", "x256", output}, 2, "", usage(sizeForm)},
        {{"--size", "512x256x", output}, 2, "", usage(sizeForm)},
        {{"--size", "512*256", output}, 2, "", usage(sizeForm)},
        {{"--size", "", output}, 2, "", usage(sizeForm)},
        {{"--size", "0x10", output}, 1, "", range},
        {{"--size", "-5x5", output}, 1, "", range},
        {{"--size", "10x0", output}, 1, "", range},
        {{"--size", "65537x1", output}, 1, "", range},
        {{"--size", "1x65537", output}, 1, "", range},
        {{"--size", "65536x65536", output}, 1, "", "pelvane-header: the picture is too large for a BMP file\n"},
        {{"--sizes", "512x512", output}, 2, "", usage("unknown option --sizes")},
        {{"--install=yes"}, 2, "", usage("unknown option --install")},
        {{"-x", output}, 2, "", usage("unknown option -x")},
        {{"--size=512x512", "--help"}, 0, Usage(), ""},
        {{"-", output}, 2, "", usage("unknown option -")},
        {{output, folder / "other"}, 2, "", usage("one output file only")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome run = RunCommand(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        // Every case, whether refused or help, must leave the folder empty.
        EXPECT_EQ(FilesIn(folder.path()), 0u) << "a refused command wrote a file";
    }
    // The largest picture a BMP file holds is made.
    EXPECT_EQ(RunCommand({"--size", "65536x65535", output}).status, 0);
}


TEST_F(ToolCommandTest, PaletteFromABitmap)
{
    struct Case {
        const char* name;
        Bytes bitmap;
        std::vector<Colour> palette;  // the rest of the 256 entries black
    };
    // With32(bytes, 46, 0) sets the colours-used count at offset 46 to zero. The 124- and 108-byte
    // cases move the palette back behind a longer information header, and the 12-byte case has
    // 3-byte entries.
    const Case cases[] = {
        {"256 entries", PaletteBitmap(256), TestPalette(256)},
        // Colours used 0 means all 256.
        {"colours used 0", With32(PaletteBitmap(256), 46, 0), TestPalette(256)},
        {"colours used 2", PaletteBitmap(2), TestPalette(2)},
        {"colours used 1", PaletteBitmap(1), TestPalette(1)},
        {"124-byte information header", PaletteBitmap(256, 124), TestPalette(256)},
        {"124-byte header, colours used 0", With32(PaletteBitmap(256, 124), 46, 0), TestPalette(256)},
        {"108-byte header, 3 colours", PaletteBitmap(3, 108), TestPalette(3)},
        {"palette up to the last byte", Cut(PaletteBitmap(256), 1078), TestPalette(256)},
        {"OS/2 12-byte header, 3-byte entries", PaletteBitmap(256, 12), TestPalette(256)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bmp = folder / "simulator.bmp";
        WriteFile(bmp, c.bitmap);
        // Each case's palette differs, so the header left by the last case would hold other bytes
        // and be refused without --overwrite.
        fs::remove(folder / "header2");  // the last case's
        // --size given after --palette-from shows that the two options combine.
        const Outcome run = RunCommand({"--palette-from", bmp, "--size", "512x256", folder / "header2"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        const Bytes header = ReadFile(folder / "header2");
        ASSERT_EQ(header.size(), 1078u);
        EXPECT_EQ(PaletteOf(header), PaletteBytes(c.palette));
        EXPECT_EQ(Field32(header, 18), 512u);
        // Whatever count the source gave, the written header claims all 256 colours, with the
        // unused ones black.
        EXPECT_EQ(Field32(header, 46), 256u) << "colours used";
    }
}

// A template is never written over a file that holds other bytes without
// --overwrite, --install included; a file that holds it already is left
// as it is.
TEST_F(ToolCommandTest, ATemplateReplacesAnotherFileOnlyWithOverwrite)
{
    const std::string output = folder / "header2";
    const Bytes ours = tools::MakeHeader(256, 256, tools::RampPalette());
    const Bytes small = tools::MakeHeader(64, 64, tools::RampPalette());
    const std::string refused =
        "pelvane-header: \"" + output + "\" holds other bytes and was left as it is; --overwrite replaces it\n";
    struct Case {
        std::string name;
        Bytes existing;
        std::vector<std::string> args;
        int status;
        std::string err;
        Bytes after;
        bool rewritten;  // a new file put in its place
    };
    // An empty file is replaced as though nothing were there. A file that already holds this
    // template is left alone with status 0, and its inode is kept.
    const Case cases[] = {
        {"another template", small, {output}, 1, refused, small, false},
        {"something else", Bytes(5000, 'o'), {output}, 1, refused, Bytes(5000, 'o'), false},
        {"another template, --overwrite", small, {"--overwrite", output}, 0, "", ours, true},
        {"this template already", ours, {output}, 0, "", ours, false},
        {"an empty file", {}, {"--size", "64x64", output}, 0, "", small, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(output, c.existing);
        struct stat before {};
        ASSERT_EQ(::stat(output.c_str(), &before), 0);
        const Outcome run = RunCommand(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(ReadFile(output), c.after);
        struct stat after {};
        ASSERT_EQ(::stat(output.c_str(), &after), 0);
        // A changed inode means a new file was put in its place rather than the old one being
        // written into. A refused run, or a file that already matches, keeps the inode.
        EXPECT_EQ(after.st_ino != before.st_ino, c.rewritten);
    }

    // With these data folders, --install aims at data/pelvane/header2 under the test folder, as
    // the error below shows, and the same overwrite rule holds there.
    const DataFolders folders{folder / "data", {}};
    fs::create_directories(folder / "data/pelvane");
    WriteFile(folder / "data/pelvane/header2", small);
    std::ostringstream out, err;
    EXPECT_EQ(tools::RunHeaderCommand({"--install"}, out, err, folders), 1);
    EXPECT_EQ(err.str(), "pelvane-header: \"" + folder / "data/pelvane/header2"
                             + "\" holds other bytes and was left as it is; --overwrite replaces it\n");
    EXPECT_EQ(ReadFile(folder / "data/pelvane/header2"), small);
    // out and err still hold what the refused run wrote, so only the status and the file are
    // checked now.
    EXPECT_EQ(tools::RunHeaderCommand({"--install", "--overwrite"}, out, err, folders), 0);
    EXPECT_EQ(ReadFile(folder / "data/pelvane/header2"), ours);
}

TEST_F(ToolCommandTest, FailuresSayWhyAndWriteNothing)
{
    const std::string output = folder / "out/header2";
    fs::create_directory(folder / "out");
    fs::create_directory(folder / "a folder");
    const auto notPalette = [&](const std::string& path, const std::string& why) {
        return "pelvane-header: " + path + " is not an 8-bit palette BMP: " + why + "\n";
    };
    BitmapLayout deep;
    deep.width = 1;
    deep.height = 1;
    deep.bitsPerPixel = 24;
    struct Case {
        std::string name;
        Bytes bitmap;
        std::string why;
    };
    // Offset 28 is the 16-bit bits-per-pixel field, and offset 14 is the information header size,
    // set to 124 in a 60-byte file so the header runs past the end. Palette ranges are inclusive:
    // 256 entries take bytes 54 to 1077, one byte beyond a 1077-byte file, and 2 entries take
    // bytes 54 to 61.
    const Case cases[] = {
        {"text.bmp", Bytes(2000, 'x'), "it does not start with \"BM\""},
        {"short.bmp", Cut(PaletteBitmap(256), 53), "the file ends after 53 bytes, inside its information header"},
        {"bm-only.bmp", {'B', 'M'}, "the file ends after 2 bytes, inside its file header"},
        {"true-colour.bmp", BitmapFile(deep, {1, 2, 3, 0}), "it has 24 bits a pixel, not 8, and so no 256-colour palette"},
        {"four-bit.bmp", With16(PaletteBitmap(16), 28, 4), "it has 4 bits a pixel, not 8, and so no 256-colour palette"},
        {"too-many.bmp", With32(PaletteBitmap(256), 46, 257), "it claims 257 palette entries; an 8-bit bitmap has at most 256"},
        {"cut.bmp", Cut(PaletteBitmap(256), 1077),
         "its palette of 256 entries takes bytes 54 to 1077, past the end of the 1077-byte file"},
        {"cut-two.bmp", Cut(PaletteBitmap(2), 61), "its palette of 2 entries takes bytes 54 to 61, past the end of the 61-byte file"},
        {"header-past-end.bmp", With32(Cut(PaletteBitmap(256), 60), 14, 124),
         "the file ends after 60 bytes, inside its information header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bmp = folder / c.name;
        WriteFile(bmp, c.bitmap);
        const Outcome run = RunCommand({"--palette-from", bmp, output});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        // Each message names the bitmap by the path it was given.
        EXPECT_EQ(run.err, notPalette(bmp, c.why));
    }

    struct Failure {
        std::vector<std::string> args;
        std::string err;
    };
    // A path that holds an escape sequence and a bell is printed with them as \x1b and \x07, so
    // the control characters reach the error output as text.
    const Failure failures[] = {
        {{"--palette-from", folder / "missing.bmp", output},
         "pelvane-header: Cannot read \"" + folder / "missing.bmp" + "\": No such file or directory\n"},
        {{folder / "missing folder/header2"},
         "pelvane-header: Cannot write \"" + folder / "missing folder/header2" + "\": No such file or directory\n"},
        {{folder / "a folder"}, "pelvane-header: Cannot write \"" + folder / "a folder" + "\": Is a directory\n"},
        {{"/dev/full"}, "pelvane-header: Cannot write \"/dev/full\": No space left on device\n"},
        {{"--palette-from", folder / "\x1b]0;x\a.bmp", output},
         "pelvane-header: Cannot read \"" + folder / "\\x1b]0;x\\x07.bmp" + "\": No such file or directory\n"},
        // Sizes beyond an int are refused, not wrapped (4294967552 is 2^32 + 256).
        {{"--size", "4294967552x1", output}, "pelvane-header: width and height must be from 1 to 65536\n"},
        {{"--size", "1x-99999999999999999999", output}, "pelvane-header: width and height must be from 1 to 65536\n"},
        {{"--size", "65537x1", output}, "pelvane-header: width and height must be from 1 to 65536\n"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(::testing::PrintToString(f.args));
        const Outcome run = RunCommand(f.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, f.err);
    }
    // Nothing, not even a partial file, is left where a failed run would have written.
    EXPECT_TRUE(fs::is_empty(folder / "out"));
    EXPECT_TRUE(fs::is_empty(folder / "a folder"));
}

// ---- the programs themselves ----

// A program run in `folder`, its output caught in files of their own.
Outcome RunProgram(std::vector<std::string> argv, const std::string& folder, std::vector<std::string> environment = {})
{
    const TempFolder caught;
    const std::string out = caught / "out", err = caught / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child starts in `folder` and reads from /dev/null, so a program that reads standard
    // input gets end of file at once.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args, env;
    // argv and environment are taken by value so that data() gives the mutable char pointers
    // posix_spawn wants; both must outlive the call.
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    // The child gets this process's environment, with the entries of `environment` appended after
    // it.
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    for (std::string& e : environment)
        env.push_back(e.data());
    env.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return {-1, "", ""};
    }
    int status = 0;
    // Retries while a signal interrupts the wait, so that status is the child's own.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const auto text = [](const std::string& path) {
        const Bytes bytes = ReadFile(path);
        return std::string(bytes.begin(), bytes.end());
    };
    // A program killed by a signal reports 128 plus the signal number, as a shell does.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), text(out), text(err)};
}

// A settings file that is a pipe nobody writes, or a sparse file of
// gigabytes, neither hangs pelvane-convert nor fills its memory: it is
// ignored, with one line that says why.
TEST_F(ToolCommandTest, ASettingsFileThatIsNoRegularFileIsIgnored)
{
    // XDG_CONFIG_HOME sends the settings lookup into the test folder, as the expected message's
    // path shows, and it is put back at the end.
    const std::string ini = folder / "config/pelvane/pelvane.ini";
    std::filesystem::create_directories(folder / "config/pelvane");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string kept = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    struct Case {
        std::function<void()> make;
        std::string why;
    };
    // The second case makes a 3 GiB file (3 << 30 bytes) by resizing an empty one, so the file
    // holds nothing that was ever written.
    const Case cases[] = {
        {[&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); }, "it is a named pipe, not a regular file."},
        {[&] { WriteFile(ini, {}); std::filesystem::resize_file(ini, std::uint64_t(3) << 30); },
         "it is larger than 1 MiB, far more than any settings file holds. To have it read again, delete the lines "
         "under its [editedBitmaps] heading (older versions kept a line there for every bitmap edited) or whatever "
         "else made it grow, or delete the file, which starts the settings anew."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::filesystem::remove(ini);
        // A failing ASSERT inside the lambda returns only from the lambda, so a failed mkfifo is
        // recorded but the run below still happens.
        c.make();
        // Read only by the commands that use it (the history's limits), and
        // said once; to-bmp and the like never open it.
        const Outcome run = RunProgram({PELVANE_CONVERT_PROGRAM, "history", "nothing.0af"}, folder.path());
        // Status 1 comes from the missing nothing.0af; the settings line comes before it, and only
        // once.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "pelvane-convert: The settings file " + ini + " is ignored: " + c.why
                               + "\npelvane-convert: nothing.0af: there is no such file, and no versions of it "
                                 "are kept\n");
        // --version does not read the settings, so its error output stays empty even with the bad
        // file in place.
        const Outcome version = RunProgram({PELVANE_CONVERT_PROGRAM, "--version"}, folder.path());
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.err, "");
    }
    // Puts XDG_CONFIG_HOME back as it was, or removes it if it was not set.
    if (old)
        ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

// pelvane-convert counts a long colour match on a line of a terminal (a
// pseudo-terminal that script(1) gives it), and clears the line after.
// (Errors that go to a file get no such line: the other tests' runs.)
TEST_F(ToolCommandTest, ALongMatchIsCountedOnATerminal)
{
    const std::string convert = PELVANE_CONVERT_PROGRAM;
    // A picture of a million colours takes seconds to match; with the
    // sanitizers, which slow the program tenfold, a quarter of it does.
    const int side = BuiltWithSanitizers() ? 512 : 1024;
    const std::string header = "header" + std::to_string(side);
    WriteFile(folder / header, tools::MakeHeader(side, side, tools::RampPalette()));
    ColourPicture many(side, std::vector<Colour>(side));
    // Every pixel gets its own colour. Red and green carry x and y modulo 256, and blue carries
    // their high bits, (x >> 8) * 64 + (y >> 8) * 16, plus (x + y) % 16, which stays below 16. At
    // x = 300, y = 10 that gives 44, 10 and 64 + 6 = 70.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            many[y][x] = {static_cast<unsigned char>(x), static_cast<unsigned char>(y % 256),
                          static_cast<unsigned char>((x >> 8) * 64 + (y >> 8) * 16 + (x + y) % 16)};
    WriteFile(folder / "many.bmp", TrueColourBitmap(many));
    // script(1) runs the command through a shell, and the checkout's path
    // may hold blanks or quotes.
    std::string quoted = "'";
    // Each ' becomes '\'', which closes the quoted text, adds an escaped quote and opens the
    // quotes again. The opening quote comes before the loop, and the closing one starts the next
    // line's text.
    for (const char c : convert)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    const std::string command = quoted + "' to-texture --template " + header + " --dither -o out.r8 many.bmp";
    // -q keeps script quiet, -e passes on the command's exit status, -c gives the command, and
    // /dev/null takes the typescript; what the terminal shows comes out on script's standard
    // output, which RunProgram catches.
    const Outcome onTerminal = RunProgram({"/usr/bin/script", "-qec", command, "/dev/null"}, folder.path());
    EXPECT_EQ(onTerminal.status, 0) << onTerminal.out;
    // \r starts the count at the left edge of the terminal line.
    EXPECT_NE(onTerminal.out.find("\rpelvane-convert: many.bmp: matching colours, "), std::string::npos) << onTerminal.out;
    // \033[K erases to the end of the line, clearing the count once matching is done.
    EXPECT_NE(onTerminal.out.find("\r\033[K"), std::string::npos);
    // out.r8 holds one byte a pixel.
    EXPECT_EQ(ReadFile(folder / "out.r8").size(), static_cast<std::size_t>(side) * side);
}

// pelvane-header started in a folder without arguments writes header2 there.
TEST_F(ToolCommandTest, TheProgramWritesHeader2InItsCurrentFolder)
{
    // With no arguments the program writes the default 256 x 256 header, named header2, in the
    // folder it starts in.
    const Outcome run = RunProgram({PELVANE_HEADER_PROGRAM}, folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(folder / "header2"), tools::MakeHeader(256, 256, tools::RampPalette()));
    EXPECT_EQ(FilesIn(folder.path()), 1u);
    // Its words reach the command, the program's own name apart.
    EXPECT_EQ(RunProgram({PELVANE_HEADER_PROGRAM, "--size", "512x256", "big"}, folder.path()).status, 0);
    EXPECT_EQ(Field32(ReadFile(folder / "big"), 18), 512u);
    // An unknown option gives the usage status 2 from the built program as well.
    EXPECT_EQ(RunProgram({PELVANE_HEADER_PROGRAM, "--bogus"}, folder.path()).status, 2);
}

// The help names the command and every option it takes, and the built
// program gives the same help on standard output alone.
TEST_F(ToolCommandTest, HelpNamesEveryOption)
{
    // rfind with position 0 checks that the text starts with the prefix.
    EXPECT_EQ(Usage().rfind("usage: pelvane-header ", 0), 0u) << Usage();
    for (const char* option : {"--size WIDTHxHEIGHT", "--palette-from FILE.bmp", "--overwrite", "--install",
                               "--export-palette FILE [TEMPLATE]", "--help", "--version"})
        EXPECT_NE(Usage().find(option), std::string::npos) << option;
    const Outcome program = RunProgram({PELVANE_HEADER_PROGRAM, "--help"}, folder.path());
    EXPECT_EQ(program.status, 0);
    // The built program's help matches the in-process Usage() byte for byte.
    EXPECT_EQ(program.out, Usage());
    EXPECT_EQ(program.err, "");
}

// pelvane-samples writes the demo aircraft and ground texture.
TEST_F(ToolCommandTest, TheSamplesProgramWritesTheDemoTextures)
{
    // The help as the program gives it, which names its folder and options.
    const std::string samplesUsage = RunProgram({PELVANE_SAMPLES_PROGRAM, "--help"}, folder.path()).out;
    EXPECT_EQ(samplesUsage.rfind("usage: pelvane-samples [FOLDER]\n", 0), 0u) << samplesUsage;
    EXPECT_NE(samplesUsage.find("--help | --version"), std::string::npos) << samplesUsage;
    const auto usage = [](const std::string& message) {
        return "pelvane-samples: " + message + "\nTry 'pelvane-samples --help' for more information.\n";
    };
    fs::create_directory(folder / "demo");
    Outcome run = RunProgram({PELVANE_SAMPLES_PROGRAM, folder / "demo"}, folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out + run.err, "");
    // Slots 0 to 9 become demo.0af to demo.9af; together with demo.r8 that makes the 11 files
    // counted below.
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ(ReadFile(folder / ("demo/demo." + std::to_string(slot) + "af")), tools::AircraftTexture(slot)) << slot;
    EXPECT_EQ(ReadFile(folder / "demo/demo.r8"), tools::GroundTexture());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "demo"), fs::directory_iterator()), 11);

    fs::create_directory(folder / "here");
    // Without a folder, the files go to the folder the program starts in.
    run = RunProgram({PELVANE_SAMPLES_PROGRAM}, folder / "here");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(folder / "here/demo.9af"), tools::AircraftTexture(9));

    struct Case {
        std::vector<std::string> args;
        Outcome expected;
    };
    // A missing folder fails at the first file, demo.0af, with status 1; the other cases are usage
    // errors with status 2, or help.
    const Case cases[] = {
        {{"--help"}, {0, samplesUsage, ""}},
        {{"-h"}, {0, samplesUsage, ""}},
        {{"-x"}, {2, "", usage("unknown option -x")}},
        {{"--frob=1"}, {2, "", usage("unknown option --frob")}},
        {{"a", "b"}, {2, "", usage("one folder only")}},
        {{folder / "missing"},
         {1, "", "pelvane-samples: Cannot write \"" + folder / "missing/demo.0af" + "\": No such file or directory\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> argv = {PELVANE_SAMPLES_PROGRAM};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        run = RunProgram(argv, folder / "here");
        EXPECT_EQ(run.status, c.expected.status);
        EXPECT_EQ(run.out, c.expected.out);
        EXPECT_EQ(run.err, c.expected.err);
    }
}

// pelvane's own command line is read before any window is made: help and
// the version go to standard output alone, a wrong command line to
// standard error alone.
TEST_F(ToolCommandTest, TheProgramsHelpAndVersionGoToStandardOutputAndErrorsToStandardError)
{
    const Outcome help = RunProgram({PELVANE_PROGRAM, "--help"}, folder.path());
    // The rest of pelvane's help is taken as it comes and reused as the expected output below.
    EXPECT_EQ(help.out.rfind("Usage: pelvane [options] [FILE]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("  -v, --version  Shows the version.\n"), std::string::npos) << help.out;
    const std::string tryHelp = "Try 'pelvane --help' for more information.\n";
    struct Case {
        std::vector<std::string> args;
        Outcome expected;
    };
    const Case cases[] = {
        {{"--help"}, {0, help.out, ""}},
        {{"-h"}, {0, help.out, ""}},
        {{"--version"}, {0, "pelvane 0.1\n", ""}},
        {{"-v"}, {0, "pelvane 0.1\n", ""}},
        {{"one", "two"}, {2, "", "pelvane: one file at most\n" + tryHelp}},
        {{"--bogus"}, {2, "", "pelvane: Unknown option 'bogus'.\n" + tryHelp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> argv = {PELVANE_PROGRAM};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const Outcome run = RunProgram(argv, folder.path());
        EXPECT_EQ(run.status, c.expected.status);
        EXPECT_EQ(run.out, c.expected.out);
        EXPECT_EQ(run.err, c.expected.err);
    }
    EXPECT_EQ(FilesIn(folder.path()), 0u);
}

// Every program answers --version on standard output, and a wrong command
// line with one line on standard error that says what is wrong and where
// the help is, not with the whole help.
TEST_F(ToolCommandTest, EveryProgramGivesItsVersionAndAShortUsageError)
{
    struct Case {
        const char* program;
        const char* name;
        std::vector<std::string> wrong;
        std::string error;
    };
    // pelvane's own wording, "Unknown option 'bogus'.", differs from the tools' "unknown option
    // --bogus", but the Try line has the same form for all four. pelvane-convert is given the
    // to-bmp command so that the option is checked there.
    const Case cases[] = {
        {PELVANE_PROGRAM, "pelvane", {"--bogus"}, "Unknown option 'bogus'."},
        {PELVANE_CONVERT_PROGRAM, "pelvane-convert", {"to-bmp", "--bogus", "x.r8"}, "unknown option --bogus"},
        {PELVANE_HEADER_PROGRAM, "pelvane-header", {"--bogus"}, "unknown option --bogus"},
        {PELVANE_SAMPLES_PROGRAM, "pelvane-samples", {"--bogus"}, "unknown option --bogus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const Outcome version = RunProgram({c.program, "--version"}, folder.path());
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, name + " 0.1\n");
        EXPECT_EQ(version.err, "");

        std::vector<std::string> argv = {c.program};
        argv.insert(argv.end(), c.wrong.begin(), c.wrong.end());
        const Outcome wrong = RunProgram(argv, folder.path());
        EXPECT_EQ(wrong.status, 2);
        EXPECT_EQ(wrong.out, "");
        EXPECT_EQ(wrong.err, name + ": " + c.error + "\nTry '" + name + " --help' for more information.\n");
    }
    // None of the runs, whether versions or usage errors, leaves a file behind.
    EXPECT_EQ(FilesIn(folder.path()), 0u);
}

// The program refuses to start without a header template: it says why on
// its error output, then in the "I/O Error" box, where it waits (the test
// ends it there).
TEST_F(ToolCommandTest, TheProgramSaysWhyItCannotStart)
{
    struct Case {
        Bytes header;  // none when empty
        std::string line;
    };
    // In the first case there is no header2 anywhere it looks. The second puts a 1077-byte file,
    // one byte short, in the current folder, which is the first place named in the lookup.
    const Case cases[] = {
        {{}, "pelvane: Error 2: No header template was found. Looked for \"" + folder / "header2" + "\", \""
                 + folder / "data/pelvane/header2" + "\", \"" + folder / "system/pelvane/header2"
                 + "\". To make one, run \"pelvane-header --install\" or install the pelvane package."},
        {Bytes(1077, 1), "pelvane: Error 22: \"" + folder / "header2"
                                 + "\" cannot be the header template: it holds 1077 bytes; a header template needs 1078"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        if (!c.header.empty())
            WriteFile(folder / "header2", c.header);
        int pipe[2];
        // O_CLOEXEC keeps both pipe ends out of the child, except where dup2 puts the write end on
        // standard error; the duplicate on fd 2 does not carry the flag.
        ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
        // The data folders it looks in are the test's own.
        std::vector<char*> env;
        // The offscreen platform lets Qt start with no display.
        std::string platform = "QT_QPA_PLATFORM=offscreen";
        std::string dataHome = "XDG_DATA_HOME=" + folder / "data", dataDirs = "XDG_DATA_DIRS=" + folder / "system";
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).substr(0, 9) != "XDG_DATA_"
                && std::string_view(*e).substr(0, 16) != "QT_QPA_PLATFORM=")
                env.push_back(*e);
        env.push_back(platform.data());
        env.push_back(dataHome.data());
        env.push_back(dataDirs.data());
        env.push_back(nullptr);
        // A writable copy, since posix_spawn's argv holds char pointers.
        char program[] = PELVANE_PROGRAM;
        char* argv[] = {program, nullptr};
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, program, &actions, nullptr, argv, env.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);

        // Its line among whatever else Qt says, within 20 seconds.
        std::string said, line;
        // Each poll waits up to 20 seconds for more output. The loop ends on a timeout, at end of
        // file, or once a whole line starting with "pelvane: " has arrived, however the reads
        // split it.
        for (pollfd watch{pipe[0], POLLIN, 0}; ::poll(&watch, 1, 20000) > 0;) {
            char chunk[4096];
            const ssize_t n = ::read(pipe[0], chunk, sizeof chunk);
            if (n <= 0)
                break;
            said.append(chunk, static_cast<std::size_t>(n));
            const auto start = said.find("pelvane: ");
            // The newline is searched for only from the start of that line on, so Qt's earlier
            // lines cannot end the search.
            const auto end = start == std::string::npos ? start : said.find('\n', start);
            if (end != std::string::npos) {
                line = said.substr(start, end - start);
                break;
            }
        }
        int status = 0;
        // WNOHANG returns 0 while the child still runs, which shows it is waiting in the error box
        // and has not exited.
        EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "it did not wait for the box to be closed";
        ::kill(child, SIGKILL);
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ::close(pipe[0]);
        // On failure, everything that was read is printed.
        EXPECT_EQ(line, c.line) << said;
    }
}

}  // namespace

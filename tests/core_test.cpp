// The conversion core: start-up, the byte conversions and the file
// operations, in temporary folders.
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AppState.h"
#include "Conversions.h"
#include "FailureCode.h"
#include "TempFolder.h"

using namespace pelvane;
using pelvane::testing::Counting;
using pelvane::testing::Exists;
using pelvane::testing::ReadFile;
using pelvane::testing::RunningAsRoot;
using pelvane::testing::TempFolder;
using pelvane::testing::WriteFile;

namespace {

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Runs `operation`, which must fail, and gives what it threw.
template <class F> FailureCode FailureOf(F operation)
{
    try {
        operation();
    } catch (const FailureCode& failure) {
        return failure;
    }
    ADD_FAILURE() << "no failure";
    return FailureCode(0, "");
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App = AppState{};
        App.HeaderTemplate = Counting(HeaderSize, 7);
    }
    void TearDown() override { App = AppState{}; }

    TempFolder folder;
};

// ---- byte conversions ----

TEST_F(CoreTest, TextureToBitmapPutsTheTemplateInFront)
{
    EXPECT_EQ(TextureToBitmap({}), App.HeaderTemplate);

    // Checked against bytes written out by hand, not only by a round trip.
    App.HeaderTemplate = Bytes(HeaderSize, 0xAA);
    const Bytes bitmap = TextureToBitmap({0x01, 0x02, 0x03});
    ASSERT_EQ(bitmap.size(), HeaderSize + 3);
    EXPECT_EQ(bitmap[0], 0xAA);
    EXPECT_EQ(bitmap[HeaderSize - 1], 0xAA);
    EXPECT_EQ(Bytes(bitmap.end() - 3, bitmap.end()), (Bytes{0x01, 0x02, 0x03}));
}

TEST_F(CoreTest, BitmapToTextureDropsExactlyTheHeaderLength)
{
    struct Case {
        std::size_t length;
        std::size_t expected;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{1077, 0}, Case{1078, 0}, Case{1079, 1}, Case{66614, 65536}}) {
        const Bytes bitmap = Counting(c.length);
        const Bytes texture = BitmapToTexture(bitmap);
        ASSERT_EQ(texture.size(), c.expected) << "bitmap of " << c.length << " bytes";
        EXPECT_TRUE(std::equal(texture.begin(), texture.end(), bitmap.begin() + (c.length - c.expected)));
    }
}

TEST_F(CoreTest, RoundTripGivesTheTextureBack)
{
    for (std::size_t length : {0u, 1u, 1078u, 65536u})
        EXPECT_EQ(BitmapToTexture(TextureToBitmap(Counting(length, 3))), Counting(length, 3));
}

TEST_F(CoreTest, LooksLikeBitmapComparesTheFirstThreeBytes)
{
    struct Case {
        Bytes bytes;
        bool expected;
    };
    const Case cases[] = {
        {Text("BM6"), true},      {Text("BM6 and more"), true}, {Text("BM"), false},
        {Text("BM7"), false},     {Text("bm6"), false},         {Text("xBM6"), false},
        {{}, false},              {{0x42, 0x4D, 0x36, 0x00}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LooksLikeBitmap(c.bytes), c.expected) << std::string(c.bytes.begin(), c.bytes.end());
}

// ---- reading ----

TEST_F(CoreTest, ReadWholeFileGivesEveryByte)
{
    WriteFile(folder / "texture.r8", Counting(70000));
    EXPECT_EQ(ReadWholeFile(folder / "texture.r8"), Counting(70000));
    WriteFile(folder / "empty", {});
    EXPECT_TRUE(ReadWholeFile(folder / "empty").empty());
}

TEST_F(CoreTest, ReadWholeFileFailuresNameTheFile)
{
    std::filesystem::create_directory(folder / "a folder");
    struct Case {
        std::string path;
        int number;
    };
    for (const Case& c : {Case{folder / "missing", ENOENT}, Case{folder / "a folder", EISDIR},
                          Case{folder / "missing folder/file", ENOENT}}) {
        const FailureCode failure = FailureOf([&] { ReadWholeFile(c.path); });
        EXPECT_EQ(failure.Number, c.number) << c.path;
        EXPECT_NE(failure.Description.find(c.path), std::string::npos) << failure.Description;
    }
}

TEST_F(CoreTest, ReadWholeFileWithoutReadPermission)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "running as root, where permission bits stop no read";
    WriteFile(folder / "secret", Counting(10));
    std::filesystem::permissions(folder / "secret", std::filesystem::perms::owner_write);
    EXPECT_EQ(FailureOf([&] { ReadWholeFile(folder / "secret"); }).Number, EACCES);
}

// ---- writing ----

TEST_F(CoreTest, WriteOverNeverShortensAndCreatesMissingFiles)
{
    WriteFile(folder / "long", Counting(100));
    WriteOver(folder / "long", Bytes(10, 0xEE));
    Bytes expected = Counting(100);
    std::fill_n(expected.begin(), 10, 0xEE);
    EXPECT_EQ(ReadFile(folder / "long"), expected);

    WriteOver(folder / "new", Counting(10));
    EXPECT_EQ(ReadFile(folder / "new"), Counting(10));
}

TEST_F(CoreTest, WriteOverRefusesASymbolicLink)
{
    WriteFile(folder / "victim", Counting(20));
    std::filesystem::create_symlink(folder / "victim", folder / "~temp.bmp");
    const FailureCode failure = FailureOf([&] { WriteOver(folder / "~temp.bmp", Bytes(5, 1)); });
    EXPECT_EQ(failure.Number, ELOOP);
    EXPECT_NE(failure.Description.find("symbolic link"), std::string::npos) << failure.Description;
    EXPECT_EQ(ReadFile(folder / "victim"), Counting(20));
}

TEST_F(CoreTest, ReplaceFileLeavesExactlyTheBytes)
{
    WriteFile(folder / "long", Counting(100));
    ReplaceFile(folder / "long", Counting(10, 50));
    EXPECT_EQ(ReadFile(folder / "long"), Counting(10, 50));

    ReplaceFile(folder / "missing", Counting(10));
    EXPECT_EQ(ReadFile(folder / "missing"), Counting(10));

    const std::string longName = folder / std::string(250, 'n');
    WriteFile(longName, Counting(100));
    ReplaceFile(longName, Counting(10));
    EXPECT_EQ(ReadFile(longName), Counting(10));

    // Nothing but the three files is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              3);
}

TEST_F(CoreTest, ReplaceFileKeepsPermissionsAndLinks)
{
    namespace fs = std::filesystem;
    WriteFile(folder / "target", Counting(100));
    fs::permissions(folder / "target", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("target", folder / "link");

    ReplaceFile(folder / "link", Counting(10));
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(ReadFile(folder / "target"), Counting(10));
    EXPECT_EQ(fs::status(folder / "target").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(CoreTest, ReplaceFileFailuresLoseNothing)
{
    std::filesystem::create_directory(folder / "a folder");
    struct Case {
        std::string path;
        int number;
    };
    for (const Case& c : {Case{"/dev/full", ENOSPC}, Case{folder / "a folder", EISDIR},
                          Case{folder / "missing folder/file", ENOENT}}) {
        const FailureCode failure = FailureOf([&] { ReplaceFile(c.path, Counting(10)); });
        EXPECT_EQ(failure.Number, c.number) << c.path;
        EXPECT_NE(failure.Description.find(c.path), std::string::npos) << failure.Description;
    }
    EXPECT_FALSE(Exists(folder / "missing folder"));
}

TEST_F(CoreTest, ReplaceFileThatFailsHalfWayKeepsTheOldFile)
{
    // A file size limit makes the write fail part way, as a full disk would,
    // and works under root too.
    WriteFile(folder / "texture.r8", Counting(100));
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const FailureCode failure = FailureOf([&] { ReplaceFile(folder / "texture.r8", Counting(5000)); });
    ::setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_EQ(failure.Number, EFBIG);
    EXPECT_EQ(ReadFile(folder / "texture.r8"), Counting(100));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "the temporary file was left behind";
}

TEST_F(CoreTest, ReplaceFileInAFolderWithoutWritePermission)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "running as root, where permission bits stop no write";
    WriteFile(folder / "texture.r8", Counting(100));
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(FailureOf([&] { ReplaceFile(folder / "texture.r8", Counting(10)); }).Number, EACCES);
    EXPECT_EQ(ReadFile(folder / "texture.r8"), Counting(100));
}

// ---- removing ----

TEST_F(CoreTest, RemoveFileRemovesTheNameIfThere)
{
    RemoveFile(folder / "missing");
    EXPECT_FALSE(Exists(folder / "missing"));

    WriteFile(folder / "present", Counting(3));
    RemoveFile(folder / "present");
    EXPECT_FALSE(Exists(folder / "present"));

    WriteFile(folder / "target", Counting(3));
    std::filesystem::create_symlink(folder / "target", folder / "link");
    RemoveFile(folder / "link");
    EXPECT_FALSE(Exists(folder / "link"));
    EXPECT_EQ(ReadFile(folder / "target"), Counting(3));

    std::filesystem::create_directory(folder / "a folder");
    EXPECT_EQ(FailureOf([&] { RemoveFile(folder / "a folder"); }).Number, EISDIR);
}

TEST_F(CoreTest, DeleteFileFailsForAMissingFile)
{
    EXPECT_EQ(FailureOf([&] { DeleteFile(folder / "missing"); }).Number, ENOENT);
    WriteFile(folder / "present", {});
    DeleteFile(folder / "present");
    EXPECT_FALSE(Exists(folder / "present"));
}

// ---- start-up ----

class StartUpTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        App = AppState{};
        oldFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
    }
    void TearDown() override
    {
        std::filesystem::current_path(oldFolder);
        CoreTest::TearDown();
    }
    std::filesystem::path oldFolder;
};

TEST_F(StartUpTest, ReadsTheFirstHeaderSizeBytesOfTheTemplate)
{
    WriteFile(folder / "header2", Counting(HeaderSize + 500));
    StartUp();
    EXPECT_EQ(App.WorkFolder, std::filesystem::current_path().string() + "/");
    EXPECT_EQ(App.HeaderTemplate, Counting(HeaderSize));
}

TEST_F(StartUpTest, FailsWithoutAFullTemplate)
{
    FailureCode missing = FailureOf([] { StartUp(); });
    EXPECT_EQ(missing.Number, ENOENT);
    EXPECT_NE(missing.Description.find("header2"), std::string::npos);

    WriteFile(folder / "header2", Counting(12));
    FailureCode shortTemplate = FailureOf([] { StartUp(); });
    EXPECT_GT(shortTemplate.Number, 0);
    EXPECT_NE(shortTemplate.Description.find("holds 12 bytes; a header template needs 1078"), std::string::npos)
        << shortTemplate.Description;
    EXPECT_TRUE(App.HeaderTemplate.empty());
}

TEST_F(StartUpTest, TheRootFolderGivesTwoSlashes)
{
    std::filesystem::current_path("/");
    if (Exists("/header2"))
        GTEST_SKIP() << "this machine has a /header2";
    EXPECT_EQ(FailureOf([] { StartUp(); }).Number, ENOENT);
    EXPECT_EQ(App.WorkFolder, "//");
}

}  // namespace

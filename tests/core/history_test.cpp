// The history of textures: every replaced texture can be brought back.
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/History.h"
#include "TempFolder.h"

namespace pelvane {
namespace {

using testing::Counting;
using testing::Exists;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(History, FolderFollowsTheStateHome)
{
    EXPECT_EQ(HistoryFolderFrom("/s", "/home/u"), "/s/pelvane/history");
    EXPECT_EQ(HistoryFolderFrom(nullptr, "/home/u"), "/home/u/.local/state/pelvane/history");
    EXPECT_EQ(HistoryFolderFrom("relative", "/home/u"), "/home/u/.local/state/pelvane/history");
    EXPECT_EQ(HistoryFolderFrom(nullptr, nullptr), "");
}

TEST(History, AReplaceKeepsTheOldBytesAndARestoreBringsThemBack)
{
    TempFolder folder;
    const TextureHistory history(folder / "state/pelvane/history");
    const std::string texture = folder / "demo.0af";
    const Bytes painted = Counting(65536), repainted = Counting(65536, 7);

    history.Replace(texture, painted);  // a new texture: nothing to keep
    EXPECT_TRUE(history.Versions(texture).empty());

    history.Replace(texture, repainted);
    auto versions = history.Versions(texture);
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(ReadFile(versions[0].file), painted);
    EXPECT_EQ(versions[0].size, painted.size());
    EXPECT_EQ(ReadFile(texture), repainted);

    // The restore keeps what it replaces, so it can be undone in turn.
    history.Restore(texture, versions[0]);
    EXPECT_EQ(ReadFile(texture), painted);
    versions = history.Versions(texture);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(ReadFile(versions[0].file), repainted);  // newest first
    history.Restore(texture, versions[0]);
    EXPECT_EQ(ReadFile(texture), repainted);

    // The folder says which texture it keeps.
    const Bytes named = ReadFile(history.TextureFolder(texture) + "/texture");
    EXPECT_EQ(std::string(named.begin(), named.end()), texture + "\n");
}

TEST(History, TheSameBytesAgainKeepNoNewVersion)
{
    TempFolder folder;
    const TextureHistory history(folder / "history");
    const std::string texture = folder / "t.r8";
    WriteFile(texture, Counting(100));
    history.Replace(texture, Counting(100, 1));
    history.Replace(texture, Counting(100, 1));  // saved again: the texture is unchanged
    EXPECT_EQ(history.Versions(texture).size(), 1u);
    history.Restore(texture, history.Versions(texture)[0]);  // keeps 1, and the texture holds 0
    EXPECT_EQ(history.Versions(texture).size(), 2u);
    history.KeepCurrent(texture);  // 0 again: kept, as 1 is the newest version
    history.KeepCurrent(texture);  // 0 is the newest version now
    EXPECT_EQ(history.Versions(texture).size(), 3u);
}

// Versions are numbered from 1, the oldest kept, and keep their numbers
// as newer ones are kept; each is dated by when its bytes became the
// texture (the texture's modification time then), not when it was replaced.
TEST(History, VersionsKeepTheirNumbersAndTheTimeTheirBytesWereMade)
{
    TempFolder folder;
    const TextureHistory history(folder / "history", {3, std::uint64_t(1) << 20});
    const std::string texture = folder / "t.r8";
    const auto madeAt = [&](std::time_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, texture.c_str(), times, 0), 0);
    };
    const auto local = [](std::time_t seconds) {
        std::tm tm{};
        ::localtime_r(&seconds, &tm);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
        return std::string(text);
    };
    const std::time_t first = 1000000000;
    WriteFile(texture, Counting(10, 0));
    for (unsigned char i = 1; i <= 4; ++i) {
        madeAt(first + i - 1);
        history.Replace(texture, Counting(10, i));
        const auto versions = history.Versions(texture);  // newest first, numbered from the oldest
        ASSERT_EQ(versions.size(), std::min<std::size_t>(i, 3));
        for (std::size_t n = 0; n < versions.size(); ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(versions[n].number, versions.size() - n);
            const unsigned char bytes = static_cast<unsigned char>(i - 1 - n);
            EXPECT_EQ(ReadFile(versions[n].file), Counting(10, bytes));
            EXPECT_EQ(versions[n].made, local(first + bytes));
            EXPECT_NE(versions[n].made, versions[n].time);
        }
    }
    // Past the limit the oldest went, and the numbers moved down with it.
    EXPECT_EQ(ReadFile(history.Versions(texture).back().file), Counting(10, 1));

    madeAt(first);
    EXPECT_EQ(TextureNow(texture).made, local(first));
    EXPECT_EQ(TextureNow(texture).size, 10u);
    EXPECT_EQ(testing::FailureOf([&] { TextureNow(folder / "missing"); }).Number, ENOENT);
    EXPECT_EQ(testing::FailureOf([&] { TextureNow(folder.path()); }).Number, EISDIR);
}

TEST(History, TwoTexturesOfOneNameInTwoFoldersNeverMix)
{
    TempFolder folder;
    const TextureHistory history(folder / "history");
    std::filesystem::create_directories(folder / "c172/texture");
    std::filesystem::create_directories(folder / "c182/texture");
    const std::string first = folder / "c172/texture/plane.0af", second = folder / "c182/texture/plane.0af";
    WriteFile(first, Counting(10, 1));
    WriteFile(second, Counting(10, 2));
    history.Replace(first, Counting(10, 3));
    history.Replace(second, Counting(10, 4));
    ASSERT_EQ(history.Versions(first).size(), 1u);
    ASSERT_EQ(history.Versions(second).size(), 1u);
    EXPECT_EQ(ReadFile(history.Versions(first)[0].file), Counting(10, 1));
    EXPECT_EQ(ReadFile(history.Versions(second)[0].file), Counting(10, 2));
    EXPECT_NE(history.TextureFolder(first), history.TextureFolder(second));
    // A relative name is the same texture as its whole path.
    const std::string here = std::filesystem::current_path();
    std::filesystem::current_path(folder / "c172/texture");
    EXPECT_EQ(history.TextureFolder("plane.0af"), history.TextureFolder(first));
    std::filesystem::current_path(here);
}

TEST(History, TheOldestVersionsGoPastEitherLimit)
{
    TempFolder folder;
    const std::string texture = folder / "t.0af", other = folder / "u.0af";
    {
        const TextureHistory history(folder / "count", {20, 1 << 20});
        WriteFile(texture, Counting(10, 0));
        for (unsigned char i = 1; i <= 21; ++i)
            history.Replace(texture, Counting(10, i));
        const auto versions = history.Versions(texture);
        ASSERT_EQ(versions.size(), 20u);
        EXPECT_EQ(ReadFile(versions.front().file), Counting(10, 20));
        EXPECT_EQ(ReadFile(versions.back().file), Counting(10, 1));  // 0 went first
    }
    {
        // 250 bytes in all: two versions of 100 bytes fit, a third does not,
        // whichever texture it belongs to.
        const TextureHistory history(folder / "size", {20, 250});
        WriteFile(texture, Counting(100, 0));
        WriteFile(other, Counting(100, 50));
        history.Replace(texture, Counting(100, 1));
        history.Replace(other, Counting(100, 51));
        history.Replace(texture, Counting(100, 2));
        EXPECT_EQ(history.Versions(other).size(), 1u);
        const auto versions = history.Versions(texture);
        ASSERT_EQ(versions.size(), 1u);
        EXPECT_EQ(ReadFile(versions[0].file), Counting(100, 1));
        // A version larger than the whole allowance is still kept: the
        // newest copy is what makes the replacement safe.
        const TextureHistory tiny(folder / "tiny", {20, 10});
        tiny.Replace(texture, Counting(100, 3));
        EXPECT_EQ(tiny.Versions(texture).size(), 1u);
    }
}

// A batch keeps every copy before it replaces any texture: the copies kept
// for its first textures stay while the later ones are kept, however far
// past the limit, and only the batch's pruning takes older versions.
TEST(History, ABatchsCopiesStayUntilItsTexturesAreReplaced)
{
    TempFolder folder;
    const TextureHistory history(folder / "history", {20, 250});
    const std::string older = folder / "older.0af";
    WriteFile(older, Counting(100, 0));
    history.Replace(older, Counting(100, 1));
    std::vector<std::string> batch;
    for (const char* name : {"a.0af", "b.0af", "c.0af"}) {
        batch.push_back(folder / name);
        WriteFile(batch.back(), Counting(100, static_cast<unsigned char>(10 + batch.size())));
        history.KeepCurrent(batch.back(), nullptr, TextureHistory::Pruning::AfterTheBatch);
    }
    for (const std::string& texture : batch)
        EXPECT_EQ(history.Versions(texture).size(), 1u) << texture;
    EXPECT_EQ(history.Versions(older).size(), 1u) << "pruned before the batch was replaced";

    history.Prune(batch);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const auto versions = history.Versions(batch[i]);
        ASSERT_EQ(versions.size(), 1u) << batch[i];
        EXPECT_EQ(ReadFile(versions[0].file), Counting(100, static_cast<unsigned char>(11 + i)));
    }
    EXPECT_EQ(history.Versions(older).size(), 0u) << "the oldest version past the limit stayed";
}

TEST(History, FoldersAndVersionsAreTheUsersAloneUnderAnyUmask)
{
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(0)}) {
        SCOPED_TRACE(mask);
        TempFolder folder;
        const mode_t old = ::umask(mask);
        const TextureHistory history(folder / "state/pelvane/history");
        const std::string texture = folder / "t.r8";
        WriteFile(texture, Counting(10));
        history.Replace(texture, Counting(10, 1));
        ::umask(old);
        EXPECT_EQ(ModeOf(folder / "state"), 0700u);
        EXPECT_EQ(ModeOf(history.Folder()), 0700u);
        EXPECT_EQ(ModeOf(history.TextureFolder(texture)), 0700u);
        EXPECT_EQ(ModeOf(history.TextureFolder(texture) + "/texture"), 0600u);
        EXPECT_EQ(ModeOf(history.Versions(texture).at(0).file), 0600u);
    }
}

TEST(History, NoCopyNoReplacement)
{
    TempFolder folder;
    const std::string texture = folder / "t.0af";
    WriteFile(texture, Counting(1000));
    // A history folder that cannot be made: a file stands where it would go.
    WriteFile(folder / "blocked", {});
    const TextureHistory blocked(folder / "blocked/history");
    EXPECT_NE(testing::FailureOf([&] { blocked.Replace(texture, Counting(1000, 1)); }).Number, 0);
    EXPECT_EQ(ReadFile(texture), Counting(1000));

    // A full disk, as a file size limit makes it: the copy fails part way,
    // nothing of it is left, and the texture keeps its bytes.
    const TextureHistory history(folder / "history");
    const FailureCode full =
        testing::FailureWithFilesLimitedTo(500, [&] { history.Replace(texture, Counting(1000, 1)); });
    EXPECT_EQ(full.Number, EFBIG);
    EXPECT_EQ(ReadFile(texture), Counting(1000));
    EXPECT_TRUE(history.Versions(texture).empty());
    for (const auto& entry : std::filesystem::directory_iterator(history.TextureFolder(texture)))
        EXPECT_EQ(entry.path().filename(), "texture");

    // Without the copy, when the user says so.
    history.Replace(texture, Counting(1000, 1), false);
    EXPECT_EQ(ReadFile(texture), Counting(1000, 1));
}

TEST(History, AKillBetweenTheCopyAndTheReplacementLeavesBoth)
{
    TempFolder folder;
    const TextureHistory history(folder / "history");
    const std::string texture = folder / "t.0af";
    WriteFile(texture, Counting(4096));
    const pid_t child = ::fork();
    if (child == 0) {
        history.KeepCurrent(texture);
        ::kill(::getpid(), SIGKILL);  // before the replacement begins
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadFile(texture), Counting(4096));
    ASSERT_EQ(history.Versions(texture).size(), 1u);
    EXPECT_EQ(ReadFile(history.Versions(texture)[0].file), Counting(4096));
}

TEST(History, OnlyARegularFileIsKept)
{
    TempFolder folder;
    const TextureHistory history(folder / "history");
    const std::string pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    history.KeepCurrent(pipe);  // would block for ever if it read the pipe
    history.KeepCurrent(folder / "missing");
    EXPECT_FALSE(Exists(folder / "history"));
}

}  // namespace
}  // namespace pelvane

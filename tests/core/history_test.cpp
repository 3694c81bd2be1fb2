// The history of textures: every replaced texture can be brought back.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/FailureCode.h"
#include "core/History.h"
#include "TempFolder.h"

namespace pelvane {
namespace {

using testing::Counting;
using testing::Exists;
using testing::FailureOf;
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

// A texture of `size` bytes replaced once in a history of its own: its
// version holds Counting(size, 1), the texture Counting(size, 2).
struct ReplacedOnce {
    explicit ReplacedOnce(std::size_t size)
    {
        WriteFile(texture, Counting(size, 1));
        history.Replace(texture, Counting(size, 2));
    }
    TempFolder folder;
    const TextureHistory history{folder / "history"};
    const std::string texture = folder / "t.0af";
};

// A damaged version is listed as damaged, saying why, and never put back;
// one kept before versions had their length and checksum is unchecked, and
// put back as before.
TEST(History, ADamagedVersionIsListedAsSuchAndNeverRestored)
{
    const struct {
        const char* what;
        void (*damage)(const std::string& version);
        const char* why;  // empty: unchecked, and restored
    } cases[] = {
        {"cut short", [](const std::string& v) { std::filesystem::resize_file(v, 1000); },
         "cut short: 1,000 of 65,536 bytes"},
        {"emptied", [](const std::string& v) { std::filesystem::resize_file(v, 0); }, "cut short: 0 of 65,536 bytes"},
        {"longer", [](const std::string& v) { std::filesystem::resize_file(v, 65537); },
         "65,537 bytes where 65,536 were kept"},
        {"a byte changed",
         [](const std::string& v) {
             Bytes bytes = ReadFile(v);
             bytes[30000] ^= 1;
             WriteFile(v, bytes);
         },
         "its bytes are not those kept"},
        {"its check file damaged", [](const std::string& v) { WriteFile(v + ".sum", Counting(12, 48)); },
         "the file of its length and checksum is damaged"},
        {"kept without a check", [](const std::string& v) { std::filesystem::remove(v + ".sum"); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReplacedOnce replaced(65536);
        const TextureHistory& history = replaced.history;
        const std::string& texture = replaced.texture;
        ASSERT_EQ(history.Versions(texture).at(0).check, TextureVersion::Check::Whole);
        c.damage(history.Versions(texture).at(0).file);

        const TextureVersion version = history.Versions(texture).at(0);
        if (*c.why == '\0') {
            EXPECT_EQ(version.check, TextureVersion::Check::Unchecked);
            history.Restore(texture, version);
            EXPECT_EQ(ReadFile(texture), Counting(65536, 1));
            continue;
        }
        EXPECT_EQ(version.check, TextureVersion::Check::Damaged);
        EXPECT_EQ(version.damage, c.why);
        const FailureCode refused = FailureOf([&] { history.Restore(texture, version); });
        EXPECT_EQ(refused.Description,
                  "The version of " + version.time + " is damaged (" + c.why + "); nothing was restored");
        EXPECT_EQ(ReadFile(texture), Counting(65536, 2));
        EXPECT_EQ(history.Versions(texture).size(), 1u) << "the refused restore kept a copy";
    }
}

// Only regular files are versions: a pipe given a version's name is not
// listed, and one put in a listed version's place is not read.
TEST(History, OnlyARegularFileIsAVersion)
{
    const ReplacedOnce replaced(100);
    const TextureHistory& history = replaced.history;
    const std::string& texture = replaced.texture;
    const TextureVersion version = history.Versions(texture).at(0);
    const std::string pipe = history.TextureFolder(texture) + "/20300101-000000.000000000";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(history.Versions(texture).size(), 1u);
    EXPECT_EQ(history.Versions(texture)[0].file, version.file);

    std::filesystem::remove(version.file);
    ASSERT_EQ(::mkfifo(version.file.c_str(), 0600), 0);
    EXPECT_NE(FailureOf([&] { history.Restore(texture, version); }).Number, 0);
    EXPECT_EQ(ReadFile(texture), Counting(100, 2));
}

// What a writer killed part way leaves, a copy cut short in the history or
// a whole new file beside the texture, goes at the next replacement there;
// a new file that a running writer holds, or may be about to hold, stays.
TEST(History, WhatAKilledWriterLeftGoesAtTheNextReplacement)
{
    const ReplacedOnce replaced(4096);
    const TempFolder& folder = replaced.folder;
    const TextureHistory& history = replaced.history;
    const std::string& texture = replaced.texture;
    const std::string kept = history.TextureFolder(texture);
    const std::string version = history.Versions(texture).at(0).file;
    // As the kills left them.
    WriteFile(kept + "/.new-1234567", Counting(1000));
    WriteFile(kept + "/20200101-000000.000000000.sum", Counting(10));  // its version never took its name
    WriteFile(folder / ".pelvane-AbC123", Counting(4096, 3));
    WriteFile(folder / ".pelvane-Old000", {});
    const timespec longAgo[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / ".pelvane-Old000").c_str(), longAgo, 0), 0);
    // Others' files, and a running writer's.
    WriteFile(folder / ".pelvane-New000", {});  // just made, not yet locked
    WriteFile(folder / ".pelvane-Run000", Counting(4096, 4));
    const int running = ::open((folder / ".pelvane-Run000").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(running, LOCK_EX), 0);
    for (const char* name : {".pelvane-long1234", ".new-x", "notes.sum"}) {
        WriteFile(folder / name, Counting(10));
        WriteFile(kept + "/" + name, Counting(10));
    }

    history.Replace(texture, Counting(4096, 5));
    ::close(running);
    EXPECT_EQ(ReadFile(texture), Counting(4096, 5));
    for (const std::string& gone : {kept + "/.new-1234567", kept + "/20200101-000000.000000000.sum",
                                   folder / ".pelvane-AbC123", folder / ".pelvane-Old000"})
        EXPECT_FALSE(Exists(gone)) << gone;
    for (const std::string& stays : {folder / ".pelvane-New000", folder / ".pelvane-Run000",
                                    folder / ".pelvane-long1234", kept + "/.new-x", kept + "/notes.sum",
                                    version, version + ".sum"})
        EXPECT_TRUE(Exists(stays)) << stays;
    EXPECT_EQ(history.Versions(texture).size(), 2u);
}

// Two writers of one texture, in one process or two, take turns: the one
// that waits is told after a second, and replaces once the other is done.
TEST(History, AWriterWaitsForAnothersLockAndSaysSo)
{
    TempFolder folder;
    TextureHistory history(folder / "history");
    const std::string texture = folder / "t.0af";
    WriteFile(texture, Counting(100, 1));
    std::mutex toldMutex;
    std::vector<std::string> told;
    const auto toldCopy = [&] {
        const std::lock_guard<std::mutex> guard(toldMutex);
        return told;
    };
    history.SetWaitNotice([&](const std::string& waited) {
        const std::lock_guard<std::mutex> guard(toldMutex);
        told.push_back(waited);
    });
    std::optional<TextureLocks> held = history.Lock({texture});
    std::thread other([&] { history.Replace(texture, Counting(100, 2)); });
    for (int tenths = 0; tenths < 600 && toldCopy().empty(); ++tenths)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ReadFile(texture), Counting(100, 1)) << "replaced while another held the lock";
    history.Replace(texture, Counting(100, 3));  // the holder's own replacement goes on
    held.reset();
    other.join();
    EXPECT_EQ(toldCopy(), std::vector<std::string>{texture});
    EXPECT_EQ(ReadFile(texture), Counting(100, 2));
    const auto versions = history.Versions(texture);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(ReadFile(versions[0].file), Counting(100, 3));
    EXPECT_EQ(ReadFile(versions[1].file), Counting(100, 1));
}

// ---- pelvane-convert runs at once ----

// Two pelvane-convert to-texture runs started together, again and again,
// writing the same textures: every version either of them writes, and
// every version they replace, is the texture afterwards or in its history.
class TwoConverterRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(work / "one");
        std::filesystem::create_directories(work / "two");
        std::filesystem::create_directories(config.path());
        ASSERT_EQ(Wait(Start({PELVANE_HEADER_PROGRAM, "header2"})), 0);
        for (const char* name : {"a.0af", "b.0af", "c.0af"})
            for (const char* run : {"one", "two"}) {
                const std::string texture = work / (std::string(run) + "/" + name);
                WriteFile(texture, Counting(65536, static_cast<unsigned char>(name[0] + run[1])));
                ASSERT_EQ(Wait(Start({PELVANE_CONVERT_PROGRAM, "to-bmp", texture})), 0);
                std::filesystem::remove(texture);
                // What to-texture makes of the bitmap, made alone.
                ASSERT_EQ(Wait(Start({PELVANE_CONVERT_PROGRAM, "to-texture", texture + ".bmp"})), 0);
                written[texture] = ReadFile(texture);
            }
    }

    // Starts pelvane-convert (or another program) in the work folder, its
    // history under `state`, its error output in a file of its own.
    pid_t Start(std::vector<std::string> argv, const std::string& errors = "/dev/null")
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, work.path().c_str());
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> environment = {"XDG_STATE_HOME=" + state.path(), "XDG_CONFIG_HOME=" + config.path()};
        std::vector<char*> args, env;
        for (std::string& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("XDG_STATE_HOME=", 0) != 0 && std::string_view(*e).rfind("XDG_CONFIG_HOME=", 0) != 0)
                env.push_back(*e);
        for (std::string& e : environment)
            env.push_back(e.data());
        env.push_back(nullptr);
        pid_t child = 0;
        EXPECT_EQ(::posix_spawn(&child, args[0], &actions, nullptr, args.data(), env.data()), 0) << argv[0];
        posix_spawn_file_actions_destroy(&actions);
        return child;
    }
    // Its exit status; one that has not ended within a minute (two runs
    // waiting for each other) is ended, and gives -1.
    static int Wait(pid_t child)
    {
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string Text(const std::string& path) const
    {
        const Bytes bytes = ReadFile(path);
        return std::string(bytes.begin(), bytes.end());
    }

    TempFolder work, state, config;
    const TextureHistory history{state / "pelvane/history"};
    std::map<std::string, Bytes> written;  // by bitmap less .bmp
};

TEST_F(TwoConverterRuns, EveryVersionWrittenIsKept)
{
    const int rounds = testing::BuiltWithSanitizers() ? 5 : 20;
    const struct {
        const char* what;
        std::vector<std::string> first, second;  // each run's bitmaps
    } cases[] = {
        {"one texture", {"one/a.0af.bmp"}, {"two/a.0af.bmp"}},
        // Each its own order: the locks are taken in one order all the same.
        {"a batch", {"one/a.0af.bmp", "one/b.0af.bmp", "one/c.0af.bmp"},
         {"two/c.0af.bmp", "two/b.0af.bmp", "two/a.0af.bmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int versions = 0, kept = 0;
        for (int round = 0; round < rounds; ++round) {
            const std::string out = "out-" + std::string(c.what).substr(0, 1) + std::to_string(round);
            std::filesystem::create_directory(work / out);
            std::map<std::string, Bytes> before;
            for (const std::string& bitmap : c.first) {
                const std::string texture = work / (out + "/" + std::filesystem::path(bitmap).stem().string());
                before[texture] = Counting(65536, static_cast<unsigned char>(round + before.size()));
                WriteFile(texture, before[texture]);
            }
            const auto run = [&](const std::vector<std::string>& bitmaps) {
                std::vector<std::string> argv = {PELVANE_CONVERT_PROGRAM, "to-texture", "-o", out};
                argv.insert(argv.end(), bitmaps.begin(), bitmaps.end());
                return Start(argv);
            };
            const pid_t first = run(c.first), second = run(c.second);
            ASSERT_EQ(Wait(first), 0) << "round " << round;
            ASSERT_EQ(Wait(second), 0) << "round " << round;
            for (const auto& [texture, old] : before) {
                const std::string name = std::filesystem::path(texture).filename();
                std::set<Bytes> there = {ReadFile(texture)};
                for (const TextureVersion& version : history.Versions(texture))
                    there.insert(ReadFile(version.file));
                for (const Bytes& expected : {old, written[work / ("one/" + name)], written[work / ("two/" + name)]}) {
                    ++versions;
                    kept += there.count(expected) != 0;
                }
            }
        }
        EXPECT_EQ(kept, versions) << "of " << rounds << " rounds";
    }
}

// A run that finds another writer holding a texture says so after a
// second, waits, and replaces it once the other is done.
TEST_F(TwoConverterRuns, ARunWaitingForAnotherSaysSo)
{
    const std::string texture = work / "t.0af", errors = work / "errors";
    WriteFile(texture, Counting(65536, 9));
    std::optional<TextureLocks> held = history.Lock({texture});
    const pid_t run = Start({PELVANE_CONVERT_PROGRAM, "to-texture", "-o", "t.0af", "one/a.0af.bmp"}, errors);
    const std::string said = "pelvane-convert: t.0af: waiting while another program replaces it\n";
    for (int tenths = 0; tenths < 600 && Text(errors) != said; ++tenths)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Text(errors), said);
    EXPECT_EQ(ReadFile(texture), Counting(65536, 9));
    held.reset();
    EXPECT_EQ(Wait(run), 0);
    EXPECT_EQ(ReadFile(texture), written[work / "one/a.0af"]);
    ASSERT_EQ(history.Versions(texture).size(), 1u);
    EXPECT_EQ(ReadFile(history.Versions(texture)[0].file), Counting(65536, 9));
}

}  // namespace
}  // namespace pelvane

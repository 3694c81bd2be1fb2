// ReplaceFile's and ReplaceBatch's promise that a crash leaves the old file
// or the new one: the new file is written, given its mode and flushed before
// it is renamed into place; and the scratch file's mode while it exists.
// Run by CTest with the syscall_log shim preloaded, which logs those calls
// and can fail the flush.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "core/FailureCode.h"
#include "core/ReplaceFile.h"
#include "core/ScratchFile.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

namespace fs = std::filesystem;

class ReplaceOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("PELVANE_SYSCALL_LOG", log.c_str(), 1);
        ::unsetenv("PELVANE_FAIL_FSYNC");
        ::unsetenv("PELVANE_NO_TMPFILE");
        ::unsetenv("PELVANE_FAIL_SYNCFS");
        ::unsetenv("PELVANE_FAIL_SYNCFS_ONCE");
    }
    void TearDown() override
    {
        ::unsetenv("PELVANE_SYSCALL_LOG");
        ::unsetenv("PELVANE_FAIL_FSYNC");
        ::unsetenv("PELVANE_NO_TMPFILE");
        ::unsetenv("PELVANE_FAIL_SYNCFS");
        ::unsetenv("PELVANE_FAIL_SYNCFS_ONCE");
    }
    // The calls logged since the start of the test, with the temporary
    // file's random name part replaced by XXXXXX, and a file without a name
    // shown as "(no name)"; the opens that create files only when asked for.
    std::vector<std::string> Calls(bool withOpens = false) const
    {
        if (!Exists(log)) {
            ADD_FAILURE() << "nothing was logged: run this test through CTest, which preloads the syscall_log shim";
            return {};
        }
        const Bytes bytes = ReadFile(log);
        const std::string text = std::regex_replace(
            std::regex_replace(std::string(bytes.begin(), bytes.end()), std::regex(R"(/\.pelvane-[A-Za-z0-9]{6}\b)"),
                               "/.pelvane-XXXXXX"),
            std::regex(R"(/#[0-9]+ \(deleted\))"), "/(no name)");
        std::vector<std::string> lines;
        std::string::size_type start = 0, end;
        while ((end = text.find('\n', start)) != std::string::npos) {
            const std::string line = text.substr(start, end - start);
            if (withOpens || line.rfind("open ", 0) != 0)
                lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }

    TempFolder folder;
    TempFolder logFolder;
    const std::string log = logFolder / "calls";
    // The folder as the system names an open file in it.
    const std::string real = fs::canonical(folder.path()).string();
};

TEST_F(ReplaceOrderTest, TheNewFileIsFlushedBeforeItIsRenamedIntoPlace)
{
    const std::string target = folder / "texture.r8";
    WriteFile(target, Counting(100));
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ReplaceFile(target, Counting(5000, 1));

    // The new file has no name until just before it takes the old one's.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "fchmod " + real + "/(no name) 0640",
                           "fsync " + real + "/(no name) 5000 bytes",
                           "linkat " + real + "/(no name) " + folder.path() + "/.pelvane-XXXXXX",
                           "rename " + folder.path() + "/.pelvane-XXXXXX " + target,
                       }));
    EXPECT_EQ(ReadFile(target), Counting(5000, 1));
    EXPECT_EQ(FilesIn(folder.path()), 1u);
}

// A file where there was none takes its name at once, with no name of its
// own before, and is made with the mode that the umask gives.
TEST_F(ReplaceOrderTest, ANewFileIsFlushedBeforeItTakesItsName)
{
    const std::string target = folder / "texture.r8";
    const mode_t old = ::umask(027);
    ReplaceFile(target, Counting(5000, 1));
    ::umask(old);
    EXPECT_EQ(Calls(true), (std::vector<std::string>{
                               "open " + folder.path() + " O_TMPFILE 0640",
                               "fsync " + real + "/(no name) 5000 bytes",
                               "linkat " + real + "/(no name) " + target,
                           }));
    EXPECT_EQ(ReadFile(target), Counting(5000, 1));
    EXPECT_EQ(FilesIn(folder.path()), 1u);
}

// Where the file system cannot make a file without a name, the new file is
// named beside the old one from the start, and the scratch file for a
// moment in a folder of its own; neither is left behind.
TEST_F(ReplaceOrderTest, AFileSystemWithoutNamelessFiles)
{
    ::setenv("PELVANE_NO_TMPFILE", "1", 1);
    const std::string target = folder / "texture.r8";
    WriteFile(target, Counting(100));
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    ReplaceFile(target, Counting(5000, 1));
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "fchmod " + real + "/.pelvane-XXXXXX 0600",
                           "fsync " + real + "/.pelvane-XXXXXX 5000 bytes",
                           "rename " + folder.path() + "/.pelvane-XXXXXX " + target,
                       }));
    EXPECT_EQ(ReadFile(target), Counting(5000, 1));

    // A new file, named and the user's alone from the start, has the mode
    // the umask gives before it takes its name.
    const std::string fresh = folder / "fresh.r8";
    const mode_t oldMask = ::umask(027);
    ReplaceFile(fresh, Counting(10, 3));
    ::umask(oldMask);
    const std::vector<std::string> calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "rename " + folder.path() + "/.pelvane-XXXXXX " + fresh);
    EXPECT_EQ(fs::status(fresh).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::remove(fresh);

    EXPECT_EQ(ScratchRoundTrip(folder.path(), Counting(5000, 2)), Counting(5000, 2));
    EXPECT_EQ(FilesIn(folder.path()), 1u) << "a temporary file was left behind";
}

TEST_F(ReplaceOrderTest, AFailedFlushKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    const std::string target = folder / "texture.r8";
    WriteFile(target, Counting(100));
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    ::setenv("PELVANE_FAIL_FSYNC", "1", 1);
    try {
        ReplaceFile(target, Counting(5000, 1));
        ADD_FAILURE() << "no failure";
    } catch (const FailureCode& failure) {
        EXPECT_EQ(failure.Number, EIO);
        EXPECT_EQ(failure.Description, "Cannot write \"" + target + "\": Input/output error");
    }
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "fchmod " + real + "/(no name) 0600",
                           "fsync " + real + "/(no name) 5000 bytes",
                       }));
    EXPECT_EQ(ReadFile(target), Counting(100));
    EXPECT_EQ(FilesIn(folder.path()), 1u) << "the temporary file was left behind";
}

// A batch flushes its file system once, after every new file has its mode
// and before the first rename; no file is flushed on its own.
TEST_F(ReplaceOrderTest, ABatchIsFlushedWholeBeforeTheFirstRename)
{
    const mode_t oldMask = ::umask(027);
    WriteFile(folder / "a", Counting(100));
    fs::permissions(folder / "a", fs::perms::owner_read | fs::perms::owner_write);
    ReplaceBatch batch;
    batch.Add(folder / "a", Counting(10, 1));
    batch.Add(folder / "b", Counting(20, 2));
    batch.Add(folder / "c", Counting(30, 3));
    ::umask(oldMask);
    EXPECT_TRUE(batch.Commit().empty());

    EXPECT_EQ(Calls(true), (std::vector<std::string>{
                               "open " + folder.path() + " O_TMPFILE 0600",
                               "fchmod " + real + "/(no name) 0600",
                               "open " + folder.path() + " O_TMPFILE 0640",
                               "open " + folder.path() + " O_TMPFILE 0640",
                               "syncfs " + real + "/(no name)",
                               "linkat " + real + "/(no name) " + folder.path() + "/.pelvane-XXXXXX",
                               "rename " + folder.path() + "/.pelvane-XXXXXX " + folder / "a",
                               "linkat " + real + "/(no name) " + folder / "b",
                               "linkat " + real + "/(no name) " + folder / "c",
                           }));
    EXPECT_EQ(ReadFile(folder / "a"), Counting(10, 1));
    EXPECT_EQ(ReadFile(folder / "b"), Counting(20, 2));
    EXPECT_EQ(ReadFile(folder / "c"), Counting(30, 3));
    EXPECT_EQ(FilesIn(folder.path()), 3u);
}

// Where new files wait with a name, a replacement beside them meanwhile,
// which removes what a killed writer left there, leaves them: the batch
// holds them locked until they take their places.
TEST_F(ReplaceOrderTest, ABatchsWaitingFilesAreNoLeftovers)
{
    ::setenv("PELVANE_NO_TMPFILE", "1", 1);
    WriteFile(folder / "a", Counting(100));
    ReplaceBatch batch;
    batch.Add(folder / "a", Counting(10, 1));
    batch.Add(folder / "b", Counting(20, 2));
    ReplaceFile(folder / "c", Counting(30, 3));
    EXPECT_TRUE(batch.Commit().empty());
    EXPECT_EQ(ReadFile(folder / "a"), Counting(10, 1));
    EXPECT_EQ(ReadFile(folder / "b"), Counting(20, 2));
    EXPECT_EQ(ReadFile(folder / "c"), Counting(30, 3));
    EXPECT_EQ(FilesIn(folder.path()), 3u);
}

TEST_F(ReplaceOrderTest, AFailedBatchFlushReplacesNothing)
{
    WriteFile(folder / "a", Counting(100));
    WriteFile(folder / "b", Counting(200));
    ReplaceBatch batch;
    batch.Add(folder / "a", Counting(10, 1));
    batch.Add(folder / "b", Counting(20, 2));
    batch.Add(folder / "c", Counting(30, 3));
    ::setenv("PELVANE_FAIL_SYNCFS", "1", 1);
    const std::vector<ReplaceBatch::Failure> failures = batch.Commit();

    ASSERT_EQ(failures.size(), 3u);
    for (std::size_t i = 0; i < failures.size(); ++i) {
        const std::string name(1, static_cast<char>('a' + i));
        EXPECT_EQ(failures[i].entry, i);
        EXPECT_EQ(failures[i].failure.Number, EIO);
        EXPECT_EQ(failures[i].failure.Description, "Cannot write \"" + folder / name + "\": Input/output error");
    }
    const std::vector<std::string> calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "syncfs " + real + "/(no name)");
    EXPECT_EQ(ReadFile(folder / "a"), Counting(100));
    EXPECT_EQ(ReadFile(folder / "b"), Counting(200));
    EXPECT_FALSE(Exists(folder / "c"));
    EXPECT_EQ(FilesIn(folder.path()), 2u) << "a temporary file was left behind";
}

// A batch that has many bytes waiting begins a flush beside the work; its
// files still take their names only after a flush that began once the
// last of them was written.
TEST_F(ReplaceOrderTest, ALargeBatchFlushesEarlyAndNamesItsFilesAfterTheLastFlush)
{
    const Bytes large = Counting(9 << 20, 1);
    ReplaceBatch batch;
    batch.Add(folder / "a", large);
    batch.Add(folder / "b", Counting(20, 2));
    EXPECT_TRUE(batch.Commit().empty());

    // The early flush runs beside the second file's open, in either order.
    const std::vector<std::string> calls = Calls(true);
    const auto isFlush = [](const std::string& call) { return call.rfind("syncfs ", 0) == 0; };
    ASSERT_EQ(std::count_if(calls.begin(), calls.end(), isFlush), 2);
    const auto lastFlush = std::find_if(calls.rbegin(), calls.rend(), isFlush).base() - 1;
    EXPECT_EQ(std::vector<std::string>(lastFlush + 1, calls.end()),
              (std::vector<std::string>{"linkat " + real + "/(no name) " + folder / "a",
                                        "linkat " + real + "/(no name) " + folder / "b"}));
    const auto isOpen = [](const std::string& call) { return call.rfind("open ", 0) == 0; };
    EXPECT_EQ(std::count_if(calls.begin(), lastFlush, isOpen), 2);
    EXPECT_EQ(ReadFile(folder / "a"), large);
    EXPECT_EQ(ReadFile(folder / "b"), Counting(20, 2));
}

// A write error that the early flush reported is no longer reported by the
// last one; it fails the batch all the same.
TEST_F(ReplaceOrderTest, AFailedEarlyFlushReplacesNothing)
{
    WriteFile(folder / "a", Counting(100));
    const std::string failOnce = logFolder / "fail once";
    WriteFile(failOnce, {});
    ::setenv("PELVANE_FAIL_SYNCFS_ONCE", failOnce.c_str(), 1);
    ReplaceBatch batch;
    batch.Add(folder / "a", Counting(9 << 20, 1));
    batch.Add(folder / "b", Counting(20, 2));
    const std::vector<ReplaceBatch::Failure> failures = batch.Commit();
    ::unsetenv("PELVANE_FAIL_SYNCFS_ONCE");

    EXPECT_FALSE(Exists(failOnce)) << "no flush failed";
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("syncfs ", 0) == 0; }),
              2)
        << "the failed flush was the last one, not one begun beside the work";
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].failure.Description, "Cannot write \"" + folder / "a" + "\": Input/output error");
    EXPECT_EQ(failures[1].failure.Number, EIO);
    EXPECT_EQ(ReadFile(folder / "a"), Counting(100));
    EXPECT_FALSE(Exists(folder / "b"));
    EXPECT_EQ(FilesIn(folder.path()), 1u) << "a temporary file was left behind";
}

// The scratch file is made afresh, without a name, and readable by the user
// alone from its first moment, whatever the umask allows.
TEST_F(ReplaceOrderTest, TheScratchFileIsTheUsersAloneWhileItExists)
{
    const mode_t oldMask = ::umask(0);
    const Bytes back = ScratchRoundTrip(folder.path(), Counting(3000));
    ::umask(oldMask);
    EXPECT_EQ(back, Counting(3000));
    EXPECT_EQ(Calls(true), (std::vector<std::string>{"open " + folder.path() + " O_TMPFILE 0600"}));
    EXPECT_EQ(FilesIn(folder.path()), 0u);
}

}  // namespace

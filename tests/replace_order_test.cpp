// ReplaceFile's and ReplaceBatch's promise that a crash leaves the old file
// or the new one: the new file is written, given its mode and flushed before
// it is renamed into place; and the scratch file's mode while it exists.
// Run by CTest with the syscall_log shim preloaded, which logs those calls
// and can fail the flush.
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
#include "core/Files.h"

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
        ::unsetenv("PELVANE_FAIL_SYNCFS");
    }
    void TearDown() override
    {
        ::unsetenv("PELVANE_SYSCALL_LOG");
        ::unsetenv("PELVANE_FAIL_FSYNC");
        ::unsetenv("PELVANE_FAIL_SYNCFS");
    }
    // The calls logged since the start of the test, with the temporary
    // file's random name part replaced by XXXXXX.
    std::vector<std::string> Calls() const
    {
        if (!Exists(log)) {
            ADD_FAILURE() << "nothing was logged: run this test through CTest, which preloads the syscall_log shim";
            return {};
        }
        const Bytes bytes = ReadFile(log);
        const std::string text = std::regex_replace(std::string(bytes.begin(), bytes.end()),
                                                    std::regex(R"(/\.pelvane-[A-Za-z0-9]{6}\b)"), "/.pelvane-XXXXXX");
        std::vector<std::string> lines;
        std::string::size_type start = 0, end;
        while ((end = text.find('\n', start)) != std::string::npos) {
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    std::size_t FilesIn() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()));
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

    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "fchmod " + real + "/.pelvane-XXXXXX 0640",
                           "fsync " + real + "/.pelvane-XXXXXX 5000 bytes",
                           "rename " + folder.path() + "/.pelvane-XXXXXX " + target,
                       }));
    EXPECT_EQ(ReadFile(target), Counting(5000, 1));
    EXPECT_EQ(FilesIn(), 1u);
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
                           "fchmod " + real + "/.pelvane-XXXXXX 0600",
                           "fsync " + real + "/.pelvane-XXXXXX 5000 bytes",
                       }));
    EXPECT_EQ(ReadFile(target), Counting(100));
    EXPECT_EQ(FilesIn(), 1u) << "the temporary file was left behind";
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

    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "fchmod " + real + "/.pelvane-XXXXXX 0600",
                           "fchmod " + real + "/.pelvane-XXXXXX 0640",
                           "fchmod " + real + "/.pelvane-XXXXXX 0640",
                           "syncfs " + real + "/.pelvane-XXXXXX",
                           "rename " + folder.path() + "/.pelvane-XXXXXX " + folder / "a",
                           "rename " + folder.path() + "/.pelvane-XXXXXX " + folder / "b",
                           "rename " + folder.path() + "/.pelvane-XXXXXX " + folder / "c",
                       }));
    EXPECT_EQ(ReadFile(folder / "a"), Counting(10, 1));
    EXPECT_EQ(ReadFile(folder / "b"), Counting(20, 2));
    EXPECT_EQ(ReadFile(folder / "c"), Counting(30, 3));
    EXPECT_EQ(FilesIn(), 3u);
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
    EXPECT_EQ(calls.back(), "syncfs " + real + "/.pelvane-XXXXXX");
    EXPECT_EQ(ReadFile(folder / "a"), Counting(100));
    EXPECT_EQ(ReadFile(folder / "b"), Counting(200));
    EXPECT_FALSE(Exists(folder / "c"));
    EXPECT_EQ(FilesIn(), 2u) << "a temporary file was left behind";
}

// The scratch file is made afresh, never through a link, and readable by
// the user alone from its first moment, whatever the umask allows.
TEST_F(ReplaceOrderTest, TheScratchFileIsTheUsersAloneWhileItExists)
{
    const std::string scratch = folder / "~temp.bmp";
    const mode_t oldMask = ::umask(0);
    const Bytes back = ScratchRoundTrip(scratch, Counting(3000));
    ::umask(oldMask);
    EXPECT_EQ(back, Counting(3000));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"open " + scratch + " O_CREAT|O_EXCL|O_NOFOLLOW 0600"}));
    EXPECT_FALSE(Exists(scratch));
}

}  // namespace

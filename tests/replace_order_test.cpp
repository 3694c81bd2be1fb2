// ReplaceFile's promise that a crash leaves the old file or the new one:
// the new file is written, given its mode and flushed before it is renamed
// into place. Run by CTest with the syscall_log shim preloaded, which logs
// those calls and can fail the flush.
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
        ::unsetenv("PELVANE_NO_TMPFILE");
    }
    void TearDown() override
    {
        ::unsetenv("PELVANE_SYSCALL_LOG");
        ::unsetenv("PELVANE_FAIL_FSYNC");
        ::unsetenv("PELVANE_NO_TMPFILE");
    }
    // The calls logged since the start of the test, with the temporary
    // file's random name part replaced by XXXXXX, and a file without a name
    // shown as "(no name)".
    std::vector<std::string> Calls() const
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

    // The new file has no name until just before it takes the old one's.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "fchmod " + real + "/(no name) 0640",
                           "fsync " + real + "/(no name) 5000 bytes",
                           "linkat " + real + "/(no name) " + folder.path() + "/.pelvane-XXXXXX",
                           "rename " + folder.path() + "/.pelvane-XXXXXX " + target,
                       }));
    EXPECT_EQ(ReadFile(target), Counting(5000, 1));
    EXPECT_EQ(FilesIn(), 1u);
}

// A file where there was none takes its name at once, with no name of its
// own before.
TEST_F(ReplaceOrderTest, ANewFileIsFlushedBeforeItTakesItsName)
{
    const std::string target = folder / "texture.r8";
    const mode_t old = ::umask(027);
    ReplaceFile(target, Counting(5000, 1));
    ::umask(old);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "fchmod " + real + "/(no name) 0640",
                           "fsync " + real + "/(no name) 5000 bytes",
                           "linkat " + real + "/(no name) " + target,
                       }));
    EXPECT_EQ(ReadFile(target), Counting(5000, 1));
    EXPECT_EQ(FilesIn(), 1u);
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

    EXPECT_EQ(ScratchRoundTrip(folder.path(), Counting(5000, 2)), Counting(5000, 2));
    EXPECT_EQ(FilesIn(), 1u) << "a temporary file was left behind";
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
    EXPECT_EQ(FilesIn(), 1u) << "the temporary file was left behind";
}

}  // namespace

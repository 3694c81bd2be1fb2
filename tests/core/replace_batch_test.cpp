// ReplaceBatch: many files replaced as ReplaceFile replaces one, flushed
// together.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "core/FailureCode.h"
#include "core/ReplaceFile.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

namespace fs = std::filesystem;

TEST(ReplaceBatch, CommitReplacesEveryFileAsReplaceFileWould)
{
    TempFolder folder;
    WriteFile(folder / "old", Counting(100));
    // The owner-and-group-read mode is set on old so that the check after Commit shows the
    // replacement takes the mode of the file it replaces.
    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(folder / "old", mode);
    WriteFile(folder / "target", Counting(100));
    // The link is relative, so writing through link changes target's content while link itself
    // stays a symlink, as the checks after Commit show.
    fs::create_symlink("target", folder / "link");

    ReplaceBatch batch;
    batch.Add(folder / "old", Counting(10, 1));
    batch.Add(folder / "link", Counting(10, 2));
    batch.Add(folder / "new", Counting(10, 3));
    // Nothing is in place before Commit.
    EXPECT_EQ(ReadFile(folder / "old"), Counting(100));
    EXPECT_FALSE(Exists(folder / "new"));
    // Size counts the entries added and not yet committed; a successful Commit brings it back to
    // zero.
    EXPECT_EQ(batch.Size(), 3u);

    // Commit returns the failures, so an empty vector means every entry was replaced.
    EXPECT_TRUE(batch.Commit().empty());
    EXPECT_EQ(batch.Size(), 0u);
    EXPECT_EQ(ReadFile(folder / "old"), Counting(10, 1));
    EXPECT_EQ(fs::status(folder / "old").permissions(), mode);
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(ReadFile(folder / "target"), Counting(10, 2));
    EXPECT_EQ(ReadFile(folder / "new"), Counting(10, 3));
    // The four are old, target, link and new; any temporary file left over would raise the count.
    EXPECT_EQ(FilesIn(folder.path()), 4u) << "a temporary file was left behind";
}

TEST(ReplaceBatch, FailuresAndAnUncommittedBatchLoseNothing)
{
    TempFolder folder;
    WriteFile(folder / "a", Counting(100));
    {
        ReplaceBatch batch;
        batch.Add(folder / "a", Counting(10));
        try {
            // A missing folder makes Add itself throw FailureCode with ENOENT, and the rejected
            // entry is not counted, so Size stays 1.
            batch.Add(folder / "missing folder/b", Counting(10));
            ADD_FAILURE() << "no failure";
        } catch (const FailureCode& failure) {
            EXPECT_EQ(failure.Number, ENOENT);
            EXPECT_EQ(failure.Description,
                      "Cannot write \"" + folder / "missing folder/b" + "\": " + std::strerror(ENOENT));
        }
        EXPECT_EQ(batch.Size(), 1u);
    }  // dropped without Commit
    // Dropping the batch without Commit leaves a's old content and no pending file, so the folder
    // holds only a.
    EXPECT_EQ(ReadFile(folder / "a"), Counting(100));
    EXPECT_EQ(FilesIn(folder.path()), 1u);
}

TEST(ReplaceBatch, AFailedRenameFailsThatFileAlone)
{
    TempFolder folder;
    ReplaceBatch batch;
    for (const char* name : {"a", "b", "c"})
        batch.Add(folder / name, Counting(10));
    // A folder takes b's place meanwhile; a file cannot be renamed over it.
    fs::create_directories(folder / "b/inside");
    // Commit goes on past b's failure, and entry gives the index in the order of Add, so b is 1.
    const std::vector<ReplaceBatch::Failure> failures = batch.Commit();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].entry, 1u);
    EXPECT_EQ(failures[0].failure.Number, EISDIR);
    EXPECT_EQ(failures[0].failure.Description, "Cannot replace \"" + folder / "b" + "\": " + std::strerror(EISDIR));
    EXPECT_EQ(ReadFile(folder / "a"), Counting(10));
    EXPECT_EQ(ReadFile(folder / "c"), Counting(10));
    // The three are a, c and the folder that stands at b.
    EXPECT_EQ(FilesIn(folder.path()), 3u) << "a temporary file was left behind";
}

// With few descriptors to spare, a batch puts its files in place a group at
// a time as they are added; a failure still names the file by its place in
// the whole batch.
TEST(ReplaceBatch, FailuresInALaterGroupAreNumberedFromTheFirstFile)
{
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit few = saved;
    few.rlim_cur = 32;  // a group of 8
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    // The destructor puts back the saved limit even when a later ASSERT leaves the test early.
    struct Restore {
        rlimit limit;
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{saved};

    TempFolder folder;
    ReplaceBatch batch;
    for (int i = 0; i < 20; ++i)
        batch.Add(folder / std::to_string(i), Counting(10, i));
    EXPECT_EQ(batch.Size(), 20u);
    // File 0 already holds its new content before Commit, so the first group was put in place
    // during Add.
    EXPECT_EQ(ReadFile(folder / "0"), Counting(10, 0)) << "the first group waited for Commit";
    fs::create_directories(folder / "17/inside");
    const std::vector<ReplaceBatch::Failure> failures = batch.Commit();
    ASSERT_EQ(failures.size(), 1u);
    // With groups of 8, file 17 is second in its group, yet the index counts from the batch's
    // first file.
    EXPECT_EQ(failures[0].entry, 17u);
    EXPECT_EQ(failures[0].failure.Number, EISDIR);
    for (int i = 0; i < 20; ++i) {
        if (i != 17) {
            EXPECT_EQ(ReadFile(folder / std::to_string(i)), Counting(10, i)) << i;
        }
    }
    // The twenty are the nineteen replaced files and the folder at 17.
    EXPECT_EQ(FilesIn(folder.path()), 20u) << "a temporary file was left behind";
}

}  // namespace

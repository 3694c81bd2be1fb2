// The core's file operations, in temporary folders: reading, replacing,
// the scratch file, what no run leaves behind, links and modes, and only
// the user's own files read.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "CoreTest.h"
#include "TempFolder.h"
#include "core/FailureCode.h"
#include "core/FileHandle.h"
#include "core/FileReading.h"
#include "core/OwnFiles.h"
#include "core/ReplaceFile.h"
#include "core/ScratchFile.h"

using namespace pelvane;
using pelvane::testing::CoreTest;
using pelvane::testing::Counting;
using pelvane::testing::Described;
using pelvane::testing::FailureOf;
using pelvane::testing::FailureWithFilesLimitedTo;
using pelvane::testing::FilesIn;
using pelvane::testing::Pipe;
using pelvane::testing::ReadFile;
using pelvane::testing::TempFolder;
using pelvane::testing::WriteFile;

namespace {

namespace fs = std::filesystem;

// ---- reading ----

TEST_F(CoreTest, ReadWholeFileGivesEveryByte)
{
    WriteFile(folder / "texture.r8", Counting(70000));
    EXPECT_EQ(ReadWholeFile(folder / "texture.r8"), Counting(70000));
    WriteFile(folder / "empty", {});
    EXPECT_TRUE(ReadWholeFile(folder / "empty").empty());
}

TEST_F(CoreTest, ReadWholeFileFailuresSayWhy)
{
    fs::create_directory(folder / "a folder");
    WriteFile(folder / "huge", {});
    struct Case {
        std::string path;
        int number;
        std::string description;
    };
    const std::string huge = folder / "huge";
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(ReadLimit) + 1), 0);
    const Case cases[] = {
        {folder / "missing", ENOENT, Described("Cannot read", folder / "missing", ENOENT)},
        {folder / "a folder", EISDIR, Described("Cannot read", folder / "a folder", EISDIR)},
        {folder / "missing folder/file", ENOENT, Described("Cannot read", folder / "missing folder/file", ENOENT)},
        {huge, EFBIG, "Cannot read \"" + huge + "\": it is larger than 256 MiB, far more than any picture holds"},
    };
    for (const Case& c : cases) {
        const FailureCode failure = FailureOf([&] { ReadWholeFile(c.path); });
        EXPECT_EQ(failure.Number, c.number) << c.path;
        EXPECT_EQ(failure.Description, c.description);
    }
    // A device without end is read up to the limit, here a small one.
    const FailureCode zero = FailureOf([] { ReadWholeFile("/dev/zero", {std::size_t(1) << 20, PipeWait}); });
    EXPECT_EQ(zero.Number, EFBIG);
    EXPECT_EQ(zero.Description, "Cannot read \"/dev/zero\": it is larger than 1 MiB, far more than any picture holds");
}

// Exactly the limit is read, from a file or a pipe; one byte more is
// refused.
TEST_F(CoreTest, ReadWholeFileReadsUpToTheLimitExactly)
{
    // Over two MiB, so that a pipe's bytes fill more than one block.
    const FileLimits limits{2500000, PipeWait};
    const std::string file = folder / "file";
    WriteFile(file, Counting(limits.readLimit));
    EXPECT_EQ(ReadWholeFile(file, limits), Counting(limits.readLimit));
    WriteFile(file, Counting(limits.readLimit + 1));
    EXPECT_EQ(FailureOf([&] { ReadWholeFile(file, limits); }).Description,
              "Cannot read \"" + file + "\": it is larger than 2500000 bytes, far more than any picture holds");

    std::signal(SIGPIPE, SIG_IGN);
    for (const std::size_t length : {limits.readLimit, limits.readLimit + 1}) {
        Pipe pipe(folder / ("pipe" + std::to_string(length)), O_RDONLY);
        const int writer = ::open(pipe.Path().c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        std::thread writing([writer, length] {
            const Bytes bytes = Counting(length);
            for (std::size_t done = 0; done < length;) {
                const ssize_t n = ::write(writer, bytes.data() + done, length - done);
                if (n <= 0)
                    break;  // the reader gave up
                done += static_cast<std::size_t>(n);
            }
            ::close(writer);
        });
        try {
            EXPECT_EQ(ReadWholeFile(pipe.Path(), limits), Counting(length)) << length;
            EXPECT_EQ(length, limits.readLimit);
        } catch (const FailureCode& failure) {
            EXPECT_EQ(failure.Number, EFBIG);
            EXPECT_EQ(length, limits.readLimit + 1);
        }
        // The idle reader goes, so that a writer still writing fails.
        pipe.CloseOtherEnd();
        writing.join();
    }
}

TEST_F(CoreTest, ReadWholeFileNeverWaitsForEverOnAPipe)
{
    // No writer: an empty file, at once.
    const Pipe lonely(folder / "lonely");
    EXPECT_TRUE(ReadWholeFile(lonely.Path()).empty());

    // A writer that never writes: a failure after the bounded wait.
    const Pipe silent(folder / "silent", O_RDWR);
    const FailureCode failure = FailureOf([&] { ReadWholeFile(silent.Path()); });
    EXPECT_EQ(failure.Number, ETIMEDOUT);
    EXPECT_EQ(failure.Description, "Cannot read \"" + silent.Path()
                                       + "\": the other end of the pipe or device took longer than 2 seconds for "
                                         "the whole file");
    const FailureCode second = FailureOf([&] { ReadWholeFile(silent.Path(), {ReadLimit, std::chrono::seconds(1)}); });
    EXPECT_EQ(second.Description, "Cannot read \"" + silent.Path()
                                      + "\": the other end of the pipe or device took longer than 1 second for "
                                        "the whole file");
}

// A pipe that trickles gets one deadline for the whole file, however often
// a byte comes: reading it and writing to it fail once the wait is over.
TEST_F(CoreTest, APipeThatTricklesMeetsOneDeadlineForTheWholeFile)
{
    using namespace std::chrono_literals;
    const FileLimits limits{ReadLimit, 300ms};
    std::signal(SIGPIPE, SIG_IGN);

    // A byte every 50 ms for 3 seconds. The test holds the pipe open until
    // the feeder is there, so that the read does not find it ended.
    Pipe feed(folder / "feed", O_RDWR);
    std::promise<void> feederThere;
    std::thread feeding([path = feed.Path(), &feederThere] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        feederThere.set_value();
        // Between the test letting go of its end and the read opening the
        // pipe there is no reader, and a byte fails with EPIPE: the feeder
        // goes on, as a program that trickles would, rather than ending
        // the pipe early.
        for (int i = 0; i < 60; ++i) {
            if (::write(fd, "x", 1) != 1 && errno != EPIPE)
                break;
            std::this_thread::sleep_for(50ms);
        }
        ::close(fd);
    });
    feederThere.get_future().wait();
    feed.CloseOtherEnd();
    FailureCode failure = FailureOf([&] { ReadWholeFile(feed.Path(), limits); });
    EXPECT_EQ(failure.Number, ETIMEDOUT);
    EXPECT_EQ(failure.Description, "Cannot read \"" + feed.Path()
                                       + "\": the other end of the pipe or device took longer than 0.3 seconds for "
                                         "the whole file");
    feeding.join();

    // A reader that takes a small pipe's worth every 50 ms.
    const Pipe drain(folder / "drain");
    std::thread draining([path = drain.Path()] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ::fcntl(fd, F_SETPIPE_SZ, 4096);
        char chunk[4096];
        while (::read(fd, chunk, sizeof chunk) > 0)
            std::this_thread::sleep_for(50ms);
        ::close(fd);
    });
    const auto writeToDrain = [&] {
        for (;;) {
            try {
                ReplaceFile(drain.Path(), Bytes(256 * 1024, 1), limits);
                return;
            } catch (const FailureCode& f) {
                if (f.Number != ENXIO)  // the reader is not there yet
                    throw;
            }
        }
    };
    failure = FailureOf(writeToDrain);
    EXPECT_EQ(failure.Number, ETIMEDOUT);
    draining.join();
}

// Every file opened is closed again, whether the work succeeds or fails,
// and a handle given another file closes the one it held.
TEST_F(CoreTest, FilesCloseOnEveryPath)
{
    const auto openFiles = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), {}); };
    WriteFile(folder / "a", Counting(10));
    WriteFile(folder / "b", Counting(10));
    const auto before = openFiles();
    {
        FileHandle a(folder / "a", O_RDONLY, "open");
        FileHandle b(folder / "b", O_RDONLY, "open");
        EXPECT_EQ(openFiles(), before + 2);
        a = std::move(b);
        EXPECT_EQ(openFiles(), before + 1);
    }
    EXPECT_EQ(openFiles(), before);

    const Pipe pipe(folder / "pipe");
    const std::function<void()> work[] = {
        [&] { ReadWholeFile(folder / "a"); },
        [&] { ReadWholeFile(folder / "missing"); },
        [&] { ReadWholeFile(folder / "a", {5, PipeWait}); },
        [&] { ReadRegularFileStart(pipe.Path(), 10); },
        [&] { ReplaceFile(folder / "a", Counting(20)); },
        [&] { ReplaceFile(folder / "missing folder/a", Counting(20)); },
        [&] { ReplaceFile(pipe.Path(), Counting(20)); },  // no reader
        [&] { ScratchRoundTrip(folder.path(), Counting(100)); },
        [&] {
            ReplaceBatch batch;
            batch.Add(folder / "a", Counting(30));
            batch.Add(folder / "c", Counting(30));
            batch.Commit();
        },
        [&] {
            ReplaceBatch batch;  // dropped without Commit
            batch.Add(folder / "a", Counting(40));
        },
    };
    for (const auto& step : work) {
        try {
            step();
        } catch (const FailureCode&) {
        }
        EXPECT_EQ(openFiles(), before) << "after step " << (&step - work);
    }
}

// A pipe is no file to rename over: its reader gets the bytes, whether one
// file is replaced or a batch, and the pipe stays a pipe.
TEST_F(CoreTest, APipeIsWrittenInPlace)
{
    const auto replaceBatch = [](const std::string& path, const Bytes& bytes) {
        ReplaceBatch batch;
        batch.Add(path, bytes);
        EXPECT_TRUE(batch.Commit().empty());
    };
    const std::pair<const char*, std::function<void(const std::string&, const Bytes&)>> ways[] = {
        {"ReplaceFile", [](const std::string& path, const Bytes& bytes) { ReplaceFile(path, bytes); }},
        {"ReplaceBatch", replaceBatch},
    };
    for (const auto& [name, replace] : ways) {
        SCOPED_TRACE(name);
        const Pipe pipe(folder / "pipe");
        std::promise<Bytes> read;
        std::thread reader([path = pipe.Path(), &read] {
            FileHandle file(path, O_RDONLY, "open");
            Bytes got;
            unsigned char chunk[4096];
            for (ssize_t n; (n = ::read(file.Descriptor(), chunk, sizeof chunk)) > 0;)
                got.insert(got.end(), chunk, chunk + n);
            read.set_value(got);
        });
        for (;;) {
            try {
                replace(pipe.Path(), Counting(200000, 3));
                break;
            } catch (const FailureCode& f) {
                if (f.Number != ENXIO)  // the reader is not there yet
                    throw;
            }
        }
        EXPECT_EQ(read.get_future().get(), Counting(200000, 3));
        reader.join();
        EXPECT_TRUE(fs::is_fifo(pipe.Path()));
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1) << "a temporary file was left behind";
        fs::remove(pipe.Path());

        // A pipe without a name, reached as /dev/stdout reaches it: through
        // a link in /proc that only the system can follow.
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        FileHandle reading(ends[0], "pipe", "read"), writing(ends[1], "pipe", "write");
        replace("/proc/self/fd/" + std::to_string(writing.Descriptor()), Counting(1000, 4));
        writing.Close();
        Bytes got;
        unsigned char chunk[4096];
        for (ssize_t n; (n = ::read(reading.Descriptor(), chunk, sizeof chunk)) > 0;)
            got.insert(got.end(), chunk, chunk + n);
        EXPECT_EQ(got, Counting(1000, 4));
    }
}

TEST_F(CoreTest, ReadRegularFileStartReadsTheStartOfRegularFilesOnly)
{
    WriteFile(folder / "long", Counting(5000));
    for (const std::size_t limit : {0u, 1078u, 4999u, 5000u, 5001u, 9000u})
        EXPECT_EQ(ReadRegularFileStart(folder / "long", limit), Counting(std::min<std::size_t>(limit, 5000))) << limit;

    const Pipe pipe(folder / "pipe");
    for (const std::string& path : {pipe.Path(), std::string("/dev/zero")}) {
        const FailureCode failure = FailureOf([&] { ReadRegularFileStart(path, 1078); });
        EXPECT_EQ(failure.Number, EINVAL);
        EXPECT_EQ(failure.Description, "Cannot read \"" + path + "\": it is not a regular file");
    }
}

TEST_F(CoreTest, ReadWholeFileWithoutReadPermission)
{
    if (pelvane::testing::RerunUnprivileged())
        return;
    WriteFile(folder / "secret", Counting(10));
    fs::permissions(folder / "secret", fs::perms::owner_write);
    const FailureCode failure = FailureOf([&] { ReadWholeFile(folder / "secret"); });
    EXPECT_EQ(failure.Number, EACCES);
    EXPECT_EQ(failure.Description, Described("Cannot read", folder / "secret", EACCES));
}

// ---- writing ----

TEST_F(CoreTest, ReplaceFileLeavesExactlyTheBytes)
{
    WriteFile(folder / "long", Counting(100));
    ReplaceFile(folder / "long", Counting(10, 50));
    EXPECT_EQ(ReadFile(folder / "long"), Counting(10, 50));

    ReplaceFile(folder / "missing", Counting(10));
    EXPECT_EQ(ReadFile(folder / "missing"), Counting(10));

    const std::string longName = folder / std::string(255, 'n');
    WriteFile(longName, Counting(100));
    ReplaceFile(longName, Counting(10));
    EXPECT_EQ(ReadFile(longName), Counting(10));

    // Nothing but the three files is left in the folder.
    EXPECT_EQ(FilesIn(folder.path()), 3u);
}

TEST_F(CoreTest, ReplaceFileKeepsPermissionsAndLinks)
{
    WriteFile(folder / "target", Counting(100));
    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(folder / "target", mode);
    fs::create_symlink("target", folder / "link");
    ReplaceFile(folder / "link", Counting(10));
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(ReadFile(folder / "target"), Counting(10));
    EXPECT_EQ(fs::status(folder / "target").permissions(), mode);

    // A new file gets the usual mode for new files, not the temporary
    // file's private one.
    using fs::perms;
    const std::pair<mode_t, perms> masks[] = {
        {022, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
        {002, perms::owner_read | perms::owner_write | perms::group_read | perms::group_write | perms::others_read},
        {077, perms::owner_read | perms::owner_write},
    };
    for (const auto& [mask, expected] : masks) {
        const std::string made = folder / ("new" + std::to_string(mask));
        const mode_t old = ::umask(mask);
        ReplaceFile(made, Counting(10));
        ::umask(old);
        EXPECT_EQ(fs::status(made).permissions(), expected) << "umask " << std::oct << mask;
    }

    // A chain of links, relative to the folder each lies in.
    fs::create_directory(folder / "sub");
    fs::create_symlink("../target", folder / "sub/up");
    fs::create_symlink("sub/up", folder / "chain");
    ReplaceFile(folder / "chain", Counting(7));
    EXPECT_TRUE(fs::is_symlink(folder / "chain"));
    EXPECT_TRUE(fs::is_symlink(folder / "sub/up"));
    EXPECT_EQ(ReadFile(folder / "target"), Counting(7));

    // A link to a file not yet there makes the file and stays a link.
    fs::create_symlink("made", folder / "dangling");
    ReplaceFile(folder / "dangling", Counting(4));
    EXPECT_TRUE(fs::is_symlink(folder / "dangling"));
    EXPECT_EQ(ReadFile(folder / "made"), Counting(4));
}

TEST_F(CoreTest, ReplaceFileFailuresLoseNothing)
{
    fs::create_directory(folder / "a folder");
    fs::create_symlink("loop", folder / "loop");
    const Pipe noReader(folder / "no reader");
    struct Case {
        std::string path;
        int number;
        std::string description;
    };
    const Case cases[] = {
        {"/dev/full", ENOSPC, Described("Cannot write", "/dev/full", ENOSPC)},
        {folder / "a folder", EISDIR, Described("Cannot write", folder / "a folder", EISDIR)},
        {folder / "missing folder/file", ENOENT, Described("Cannot write", folder / "missing folder/file", ENOENT)},
        {folder / "loop", ELOOP, Described("Cannot follow the link", folder / "loop", ELOOP)},
        {noReader.Path(), ENXIO, Described("Cannot write", noReader.Path(), ENXIO)},
    };
    for (const Case& c : cases) {
        const FailureCode failure = FailureOf([&] { ReplaceFile(c.path, Counting(10)); });
        EXPECT_EQ(failure.Number, c.number) << c.path;
        EXPECT_EQ(failure.Description, c.description);
    }
    EXPECT_EQ(FilesIn(folder.path()), 3u);
}

TEST_F(CoreTest, ReplaceFileGivesUpOnAPipeThatIsNotRead)
{
    const Pipe stuck(folder / "stuck", O_RDONLY);
    const FailureCode failure = FailureOf([&] { ReplaceFile(stuck.Path(), Bytes(1 << 20, 1)); });
    EXPECT_EQ(failure.Number, ETIMEDOUT);
    EXPECT_EQ(failure.Description, "Cannot write \"" + stuck.Path()
                                       + "\": the other end of the pipe or device took longer than 2 seconds for "
                                         "the whole file");
}

TEST_F(CoreTest, ReplaceFileThatFailsHalfWayKeepsTheOldFile)
{
    // A file size limit makes the write fail part way, as a full disk would,
    // and works under root too.
    WriteFile(folder / "texture.r8", Counting(100));
    const FailureCode failure =
        FailureWithFilesLimitedTo(1000, [&] { ReplaceFile(folder / "texture.r8", Counting(5000)); });

    EXPECT_EQ(failure.Number, EFBIG);
    EXPECT_EQ(ReadFile(folder / "texture.r8"), Counting(100));
    EXPECT_EQ(FilesIn(folder.path()), 1u) << "the temporary file was left behind";
}

TEST_F(CoreTest, ReplaceFileRefusesWhatTheUserMayNotWrite)
{
    if (pelvane::testing::RerunUnprivileged())
        return;
    // A read-only file in a writable folder, and a writable file in a
    // folder the user may not write.
    WriteFile(folder / "read-only.r8", Counting(100));
    fs::permissions(folder / "read-only.r8", fs::perms::owner_read);
    fs::create_directory(folder / "locked");
    WriteFile(folder / "locked/texture.r8", Counting(100));
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    for (const std::string& path : {folder / "read-only.r8", folder / "locked/texture.r8"}) {
        const FailureCode failure = FailureOf([&] { ReplaceFile(path, Counting(10)); });
        EXPECT_EQ(failure.Number, EACCES);
        EXPECT_EQ(failure.Description, Described("Cannot write", path, EACCES));
        EXPECT_EQ(ReadFile(path), Counting(100));
    }
}

// ---- the scratch file ----

TEST_F(CoreTest, ScratchRoundTripGivesBackExactlyWhatItWroteAndLeavesNoName)
{
    // Whatever lies at the old scratch name stays as it is.
    fs::create_directory(folder / "~temp.bmp");
    WriteFile(folder / "~temp.bmp/mine", Counting(3));
    EXPECT_EQ(ScratchRoundTrip(folder.path(), Counting(70000, 3)), Counting(70000, 3));
    EXPECT_EQ(ScratchRoundTrip(folder.path(), {}), Bytes());
    EXPECT_EQ(FilesIn(folder.path()), 1u);
    EXPECT_EQ(ReadFile(folder / "~temp.bmp/mine"), Counting(3));
}

// Two runs sharing a folder never meet in it: each round trip has a file
// of its own.
TEST_F(CoreTest, ScratchRoundTripsAtOnceInOneFolder)
{
    const auto run = [this](unsigned char first, int& wrong) {
        for (int i = 0; i < 500; ++i) {
            try {
                if (ScratchRoundTrip(folder.path(), Counting(3000, first)) != Counting(3000, first))
                    ++wrong;
            } catch (const FailureCode&) {
                ++wrong;
            }
        }
    };
    int wrongA = 0, wrongB = 0;
    std::thread a(run, 1, std::ref(wrongA)), b(run, 2, std::ref(wrongB));
    a.join();
    b.join();
    EXPECT_EQ(wrongA + wrongB, 0);
    EXPECT_EQ(FilesIn(folder.path()), 0u);
}

TEST_F(CoreTest, ScratchRoundTripFailuresNameTheFolder)
{
    const std::string missing = folder / "missing";
    FailureCode failure = FailureOf([&] { ScratchRoundTrip(missing, Counting(10)); });
    EXPECT_EQ(failure.Number, ENOENT);
    EXPECT_EQ(failure.Description, Described("Cannot use a scratch file in", missing, ENOENT));

    failure = FailureWithFilesLimitedTo(1000, [&] { ScratchRoundTrip(folder.path(), Counting(5000)); });
    EXPECT_EQ(failure.Number, EFBIG);
    EXPECT_EQ(failure.Description, Described("Cannot use a scratch file in", folder.path(), EFBIG));
    EXPECT_EQ(FilesIn(folder.path()), 0u);
}

// ---- what no run leaves behind ----

// A process killed before its batch is committed, and one killed while it
// replaces a single file, leave no temporary file: the new files have no
// name until they take the old one's.
TEST_F(CoreTest, AKilledProcessLeavesNoTemporaryFile)
{
    WriteFile(folder / "old", Counting(10));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            ReplaceBatch batch;
            for (int i = 0; i < 20; ++i)
                batch.Add(folder / ("new" + std::to_string(i)), Counting(100000));
            batch.Add(folder / "old", Counting(100000));
            ::raise(SIGKILL);
        } catch (...) {
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(FilesIn(folder.path()), 1u) << "a temporary file outlived its process";
    EXPECT_EQ(ReadFile(folder / "old"), Counting(10));
}

// A batch larger than the descriptors a process may have open still
// replaces every file: the waiting ones are put in place as it goes.
TEST_F(CoreTest, ABatchLargerThanTheOpenFileLimit)
{
    rlimit old{};
    ::getrlimit(RLIMIT_NOFILE, &old);
    rlimit few = old;
    few.rlim_cur = 40;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    std::vector<ReplaceBatch::Failure> failures;
    {
        ReplaceBatch batch;
        for (int i = 0; i < 200; ++i)
            batch.Add(folder / std::to_string(i), Counting(10, static_cast<unsigned char>(i)));
        EXPECT_EQ(batch.Size(), 200u);
        failures = batch.Commit();
    }
    ::setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_TRUE(failures.empty());
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(ReadFile(folder / std::to_string(i)), Counting(10, static_cast<unsigned char>(i)));
    EXPECT_EQ(FilesIn(folder.path()), 200u);
}

// ---- links and modes ----

// A link is followed where the system would follow it: not another user's
// link in a sticky folder that everyone may write, unless that user owns
// the folder. Root is bound by this as everyone is.
TEST_F(CoreTest, ReplaceFileFollowsLinksOnlyWhereTheSystemWould)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's link needs root";
    constexpr uid_t Attacker = 54321, FolderOwner = 54322;
    const std::string victim = folder / "victim";
    WriteFile(victim, Counting(100));
    struct Case {
        const char* what;
        fs::perms folderMode;
        uid_t folderOwner, linkOwner;
        bool followed;
    } cases[] = {
        {"another user's link in a shared sticky folder", fs::perms::all | fs::perms::sticky_bit, 0, Attacker, false},
        {"my own link there", fs::perms::all | fs::perms::sticky_bit, FolderOwner, 0, true},
        {"the folder owner's link there", fs::perms::all | fs::perms::sticky_bit, FolderOwner, FolderOwner, true},
        {"another user's link in a shared folder that is not sticky", fs::perms::all, 0, Attacker, true},
        {"another user's link in a sticky folder only its owner writes",
         fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read | fs::perms::others_exec
             | fs::perms::sticky_bit,
         0, Attacker, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shared = folder / ("shared" + std::to_string(n++));
        fs::create_directory(shared);
        fs::permissions(shared, c.folderMode);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
        const std::string link = shared + "/skin";
        fs::create_symlink(victim, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, 0), 0);
        WriteFile(victim, Counting(100));
        if (c.followed) {
            ReplaceFile(link, Counting(10));
            EXPECT_EQ(ReadFile(victim), Counting(10));
        } else {
            const FailureCode failure = FailureOf([&] { ReplaceFile(link, Counting(10)); });
            EXPECT_EQ(failure.Number, EACCES);
            EXPECT_EQ(failure.Description, "Cannot write \"" + link + "\": \"" + link
                                               + "\" is another user's symbolic link in a folder that everyone may "
                                                 "write to, which is not followed");
            EXPECT_EQ(ReadFile(victim), Counting(100));
        }
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(FilesIn(shared), 1u);
    }
}

TEST_F(CoreTest, AReplacementNeverCarriesSetUserOrGroupID)
{
    const std::string program = folder / "program";
    for (const mode_t mode : {04755, 02755, 06750}) {
        WriteFile(program, Counting(100));
        ASSERT_EQ(::chmod(program.c_str(), mode), 0);
        ReplaceFile(program, Counting(10));
        struct stat st {};
        ASSERT_EQ(::stat(program.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode & 0777) << std::oct << mode;
        EXPECT_EQ(ReadFile(program), Counting(10));
    }
}

// ---- only the user's own files ----

// What may lie at the bitmap of an edit in a folder others may write to:
// only the user's own regular file (or a link the system follows to one)
// is read, and nothing else is even opened, so a pipe cannot hang a read
// nor a device be touched. Another user's files and links need root to
// plant; those rows are left out without it.
TEST(OwnFiles, OnlyTheUsersOwnRegularFileIsRead)
{
    TempFolder folder;
    const bool root = ::geteuid() == 0;
    const std::string shared = folder / "shared";
    std::filesystem::create_directory(shared);
    std::filesystem::permissions(shared, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    const uid_t nobody = 65534;
    const std::string nobodyName = UserName(nobody);
    WriteFile(shared + "/own.bmp", Counting(10));
    ASSERT_EQ(::mkfifo((shared + "/pipe.bmp").c_str(), 0666), 0);
    std::filesystem::create_directory(shared + "/folder.bmp");
    std::filesystem::create_symlink(shared + "/own.bmp", shared + "/ownlink.bmp");
    std::filesystem::create_symlink("/dev/null", shared + "/device.bmp");
    if (root) {
        WriteFile(shared + "/theirs.bmp", Counting(20));
        ASSERT_EQ(::chown((shared + "/theirs.bmp").c_str(), nobody, nobody), 0);
        std::filesystem::create_symlink(shared + "/own.bmp", shared + "/theirlink.bmp");
        ASSERT_EQ(::lchown((shared + "/theirlink.bmp").c_str(), nobody, nobody), 0);
    }
    const std::string linkNotFollowed =
        "user " + nobodyName + "'s symbolic link in a folder that everyone may write to, which is not followed";
    struct Case {
        const char* name;
        bool needsRoot;
        FoundFile::Kind kind;
        std::string what;
        int error;  // of reading it as the user's own file; 0 when it is read
    };
    const Case cases[] = {
        {"missing.bmp", false, FoundFile::Kind::Missing, "", ENOENT},
        {"own.bmp", false, FoundFile::Kind::Own, "", 0},
        {"ownlink.bmp", false, FoundFile::Kind::Own, "", 0},
        {"pipe.bmp", false, FoundFile::Kind::Other, "a named pipe", EINVAL},
        {"folder.bmp", false, FoundFile::Kind::Other, "a folder", EINVAL},
        {"device.bmp", false, FoundFile::Kind::Other, "a device", EINVAL},
        {"theirs.bmp", true, FoundFile::Kind::Foreign, "user " + nobodyName + "'s file", EPERM},
        {"theirlink.bmp", true, FoundFile::Kind::Other, linkNotFollowed, EINVAL},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && !root)
            continue;
        SCOPED_TRACE(c.name);
        const std::string path = shared + "/" + c.name;
        const FoundFile found = LookAtFile(path);
        EXPECT_EQ(found.kind, c.kind);
        EXPECT_EQ(found.what, c.what);
        if (c.error == 0) {
            EXPECT_EQ(ReadRegularFile(path, true), Counting(10));
            continue;
        }
        const FailureCode failure = FailureOf([&] { ReadRegularFile(path, true); });
        EXPECT_EQ(failure.Number, c.error);
        if (c.error == EINVAL) {
            EXPECT_EQ(failure.Description, "Cannot read \"" + path + "\": it is " + c.what + ", not a regular file");
        } else if (c.error == EPERM) {
            EXPECT_EQ(failure.Description, "Cannot read \"" + path + "\": it is " + c.what + ", not yours");
        }
    }
    if (root) {
        EXPECT_EQ(ReadRegularFile(shared + "/theirs.bmp", false), Counting(20)) << "another user's file, when asked";
    }
    EXPECT_EQ(FolderWriteProblem(shared + "/own.bmp"), "");
}

// A texture's folder that the user may not write is told apart from one
// he may: as root, only a read-only file system stops a write, so the
// test runs again as nobody.
TEST(OwnFiles, AFolderThatCannotBeWritten)
{
    if (pelvane::testing::RerunUnprivileged())
        return;
    TempFolder folder;
    std::filesystem::create_directory(folder / "locked");
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(FolderWriteProblem(folder / "locked/demo.0af"), std::strerror(EACCES));
    EXPECT_EQ(FolderWriteProblem(folder / "demo.0af"), "");
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_all);
}

// A test run again as nobody reaches its own program, the tests' files and
// the folder it starts in wherever the checkout lies, also under a folder
// that the user nobody cannot enter (a home folder of mode 0700).
TEST(RerunAsNobody, ReachesItsProgramAndTheTestsFiles)
{
    if (pelvane::testing::RerunUnprivileged())
        return;
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(::access(program.c_str(), R_OK | X_OK), 0) << program << ": " << std::strerror(errno);
    const std::string screen = pelvane::testing::TestFile("screens/desktop.json");
    EXPECT_EQ(::access(screen.c_str(), R_OK), 0) << screen << ": " << std::strerror(errno);
    EXPECT_EQ(::access(".", R_OK | X_OK), 0) << "the folder it starts in: " << std::strerror(errno);
}

}  // namespace

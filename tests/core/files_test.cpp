// The conversion core: start-up, the byte conversions and the file
// operations, in temporary folders.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <future>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "BitmapWriter.h"
#include "TempFolder.h"
#include "core/AppState.h"
#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "core/FileHandle.h"
#include "core/FileReading.h"
#include "core/Names.h"
#include "core/OwnFiles.h"
#include "core/StartProgram.h"
#include "core/TemplateFiles.h"
#include "core/ReplaceFile.h"
#include "core/ScratchFile.h"
#include "core/Text.h"
#include "tools/BitmapHeader.h"

using namespace pelvane;
using pelvane::testing::BitmapFile;
using pelvane::testing::BitmapLayout;
using pelvane::testing::Counting;
using pelvane::testing::Described;
using pelvane::testing::FailureOf;
using pelvane::testing::FailureWithFilesLimitedTo;
using pelvane::testing::Exists;
using pelvane::testing::FilesIn;
using pelvane::testing::LayoutOf;
using pelvane::testing::ReadFile;
using pelvane::testing::TempFolder;
using pelvane::testing::TestPalette;
using pelvane::testing::WriteFile;

namespace {

namespace fs = std::filesystem;

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A named pipe, and optionally a descriptor on it that holds its other end
// open without ever reading or writing.
class Pipe {
public:
    Pipe(const std::string& path, int otherEnd = -1) : path_(path)
    {
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        if (otherEnd >= 0)
            other_ = FileHandle(path, otherEnd | O_NONBLOCK, "open");
    }
    const std::string& Path() const { return path_; }
    void CloseOtherEnd() { other_ = FileHandle(); }

private:
    std::string path_;
    FileHandle other_;
};

class CoreTest : public ::testing::Test {
protected:
    TempFolder folder;
};

// ---- byte conversions ----

TEST_F(CoreTest, TextureToBitmapPutsTheTemplateInFront)
{
    const Bytes header = Counting(HeaderSize, 7);
    EXPECT_EQ(TextureToBitmap(header, {}), header);

    // Checked against bytes written out by hand, not only by a round trip.
    const Bytes bitmap = TextureToBitmap(Bytes(HeaderSize, 0xAA), {0x01, 0x02, 0x03});
    Bytes expected(HeaderSize + 3, 0xAA);
    expected[HeaderSize] = 0x01, expected[HeaderSize + 1] = 0x02, expected[HeaderSize + 2] = 0x03;
    EXPECT_EQ(bitmap, expected);
}

TEST_F(CoreTest, BitmapToTextureDropsExactlyTheHeaderLength)
{
    struct Case {
        std::size_t length;
        std::size_t expected;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{1077, 0}, Case{1078, 0}, Case{1079, 1}, Case{66614, 65536}}) {
        const Bytes bitmap = Counting(c.length);
        EXPECT_EQ(BitmapToTexture(bitmap), Bytes(bitmap.begin() + static_cast<long>(c.length - c.expected), bitmap.end()))
            << "bitmap of " << c.length << " bytes";
    }
}

TEST_F(CoreTest, ReadTextureFileTakesAWellFormedBitmapAsItIs)
{
    const Bytes header = tools::MakeHeader(4, 2, tools::RampPalette());
    struct Case {
        const char* name;
        Bytes file;
        bool isBitmap;
    };
    Bytes bitmap = header;
    bitmap.insert(bitmap.end(), 8, 7);
    Bytes otherSize = tools::MakeHeader(8, 8, tools::RampPalette());
    otherSize.resize(otherSize.size() + 64, 3);
    Bytes cut = bitmap;  // begins "BM" but its pixels are cut short
    cut.pop_back();
    const Case cases[] = {
        {"texture", Counting(300, 1), false},
        {"bitmap", bitmap, true},
        {"bitmap of another size", otherSize, true},
        {"cut bitmap", cut, false},
        {"BM6 and noise", Text("BM6 and noise"), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(folder / "plane.0af", c.file);
        const TextureFile file = ReadTextureFile(folder / "plane.0af", HeaderTemplate(header, "header2"));
        EXPECT_EQ(file.isBitmap, c.isBitmap);
        EXPECT_EQ(file.image, c.isBitmap ? c.file : TextureToBitmap(header, c.file));
    }
}

// The texture a save would replace is read only where it can serve the
// rules that look at it: a regular file of a texture's length, the
// template's or a square one of its own; nothing else is read or opened.
TEST_F(CoreTest, TheTextureToReplaceIsARegularFileOfATexturesLength)
{
    const HeaderTemplate headerTemplate(tools::MakeHeader(256, 256, tools::RampPalette()), "header2");
    enum class There { Nothing, File, Pipe, Folder };
    struct Case {
        const char* name;
        There there;
        std::size_t length;
        bool taken;
    };
    const Case cases[] = {
        {"nothing", There::Nothing, 0, false},
        {"the template's length", There::File, 65536, true},
        {"a square of its own", There::File, 128 * 128, true},
        {"the smallest square of its own", There::File, 16 * 16, true},
        {"another length", There::File, 100, false},
        {"a byte past the template's length", There::File, 65537, false},
        {"an empty file", There::File, 0, false},
        {"a pipe nobody writes to", There::Pipe, 0, false},
        {"a folder", There::Folder, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.name;
        std::optional<Pipe> pipe;
        if (c.there == There::File)
            WriteFile(path, Counting(c.length));
        else if (c.there == There::Pipe)
            pipe.emplace(path, O_RDWR);  // a writer that never writes
        else if (c.there == There::Folder)
            fs::create_directory(path);
        const std::optional<Bytes> texture = TextureToReplace(path, headerTemplate);
        EXPECT_EQ(texture.has_value(), c.taken);
        EXPECT_EQ(texture.value_or(Bytes()), c.taken ? Counting(c.length) : Bytes());
    }
}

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

// ---- start-up ----

TEST_F(CoreTest, StartUpReadsTheFirstHeaderSizeBytesOfTheTemplate)
{
    // Template lengths around the edge: shorter than a header fails.
    struct Case {
        std::size_t length;
        bool starts;
    };
    for (const Case c : {Case{0, false}, Case{1077, false}, Case{1078, true}, Case{1079, true}}) {
        SCOPED_TRACE(c.length);
        WriteFile(folder / "header2", Counting(c.length, 4));
        AppState state;
        if (c.starts) {
            StartUp(state, folder.path());
            EXPECT_EQ(state.HeaderTemplate.Header(), Counting(HeaderSize, 4));
        } else {
            const FailureCode failure = FailureOf([&] { StartUp(state, folder.path()); });
            EXPECT_EQ(failure.Number, EINVAL);
            EXPECT_EQ(failure.Description, "\"" + folder / "header2" + "\" cannot be the header template: it holds "
                                               + std::to_string(c.length) + " bytes; a header template needs 1078");
            EXPECT_TRUE(state.HeaderTemplate.Header().empty());
        }
        EXPECT_EQ(state.HeaderTemplate.Place(), c.starts ? folder / "header2" : "");
    }
}

TEST_F(CoreTest, StartUpFailsWithoutARegularTemplate)
{
    AppState state;
    const FailureCode missing = FailureOf([&] { StartUp(state, folder.path()); });
    EXPECT_EQ(missing.Number, ENOENT);
    EXPECT_EQ(missing.Description, "No header template was found. Looked for \"" + folder / "header2"
                                       + "\". To make one, run \"pelvane-header --install\" or install the pelvane package.");

    const Pipe pipe(folder / "header2");
    const FailureCode notRegular = FailureOf([&] { StartUp(state, folder.path()); });
    EXPECT_EQ(notRegular.Number, EINVAL);
    EXPECT_EQ(notRegular.Description, "Cannot read \"" + folder / "header2" + "\": it is not a regular file");
}

TEST_F(CoreTest, DataFoldersFollowTheBaseDirectorySpecification)
{
    struct Case {
        const char *dataHome, *dataDirs, *home;
        std::string expectedHome;
        std::vector<std::string> expectedDirs;
    };
    const Case cases[] = {
        {nullptr, nullptr, "/home/ann", "/home/ann/.local/share", {"/usr/local/share", "/usr/share"}},
        {"/data", "/a:/b/c", "/home/ann", "/data", {"/a", "/b/c"}},
        {"relative", "relative:/b::", nullptr, "", {"/b"}},
        {"", "", "/home/ann", "/home/ann/.local/share", {"/usr/local/share", "/usr/share"}},
    };
    for (const Case& c : cases) {
        const DataFolders folders = DataFoldersFrom(c.dataHome, c.dataDirs, c.home);
        EXPECT_EQ(folders.dataHome, c.expectedHome);
        EXPECT_EQ(folders.dataDirs, c.expectedDirs);
    }
}

// The template is taken from the first place that holds one: the start
// folder, the user's data folder, then each of the system's.
TEST_F(CoreTest, StartUpFindsTheFirstTemplateOfThreePlaces)
{
    const std::string start = folder / "start", user = folder / "user", system = folder / "system";
    const DataFolders folders{user, {folder / "nowhere", system}};
    // A system data folder that is a file: nothing can lie under it.
    WriteFile(folder / "nowhere", Bytes(1, 0));
    struct Case {
        bool inStart, inUser, inSystem;
        unsigned char found;  // the first byte of the template found; 0 none
    };
    const Case cases[] = {
        {true, true, true, 1}, {false, true, true, 2}, {false, false, true, 3},
        {true, false, true, 1}, {false, false, false, 0},
    };
    for (const Case& c : cases) {
        fs::remove_all(start), fs::remove_all(user), fs::remove_all(system);
        fs::create_directories(start), fs::create_directories(user + "/pelvane"),
            fs::create_directories(system + "/pelvane");
        if (c.inStart)
            WriteFile(start + "/header2", Bytes(HeaderSize, 1));
        if (c.inUser)
            WriteFile(user + "/pelvane/header2", Bytes(HeaderSize, 2));
        if (c.inSystem)
            WriteFile(system + "/pelvane/header2", Bytes(HeaderSize, 3));
        AppState state;
        if (c.found) {
            StartUp(state, start, folders);
            EXPECT_EQ(state.HeaderTemplate.Header(), Bytes(HeaderSize, c.found));
        } else {
            const FailureCode failure = FailureOf([&] { StartUp(state, start, folders); });
            EXPECT_EQ(failure.Number, ENOENT);
            EXPECT_EQ(failure.Description, "No header template was found. Looked for \"" + start + "/header2\", \""
                                               + user + "/pelvane/header2\", \"" + folder.path()
                                               + "/nowhere/pelvane/header2\", \"" + system + "/pelvane/header2\". To make one, run "
                                               + "\"pelvane-header --install\" or install the pelvane package.");
        }
    }
    // A broken template in an earlier place is reported, not passed over.
    WriteFile(start + "/header2", Bytes(10, 1));
    AppState state;
    EXPECT_EQ(FailureOf([&] { StartUp(state, start, folders); }).Number, EINVAL);
}

// The names files are given: a texture's bitmap and back, what Save as
// Texture and Export Palette propose, and an aircraft's base.
TEST(Names, TexturesBitmapsAndAircraft)
{
    struct Case {
        std::string name, bitmap, proposed;
        std::optional<std::string> textureOf;
    };
    const Case cases[] = {
        {"/a/demo.0af", "/a/demo.0af.bmp", "/a/demo.r8", std::nullopt},
        {"/a/demo.0af.bmp", "/a/demo.0af.bmp.bmp", "/a/demo.0af", "/a/demo.0af"},
        {"/a/demo.0af.BMP", "/a/demo.0af.BMP.bmp", "/a/demo.0af", "/a/demo.0af"},
        {"/a/painted.png", "/a/painted.png.bmp", "/a/painted.r8", std::nullopt},
        {"/a.b/painted", "/a.b/painted.bmp", "/a.b/painted.r8", std::nullopt},
        // Never a name the picture itself could have.
        {"/a/.bmp", "/a/.bmp.bmp", "/a/.bmp.r8", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitmapNameFor(c.name), c.bitmap) << c.name;
        EXPECT_EQ(ProposedTextureName(c.name), c.proposed) << c.name;
        EXPECT_EQ(TextureNameOf(c.name), c.textureOf) << c.name;
    }
    EXPECT_EQ(ProposedPaletteName("/a/demo.0af", true), "/a/demo.0af.gpl");
    EXPECT_EQ(ProposedPaletteName("/a/demo.0af.bmp", false), "/a/demo.0af.gpl");
    EXPECT_EQ(ProposedPaletteName("/a.b/painted", false), "/a.b/painted.gpl");
    EXPECT_EQ(ProposedPaletteName("", false), "");
    EXPECT_EQ(SlotPath("/a/cessna", 0), "/a/cessna.0af");
    EXPECT_EQ(SlotPath("/a/cessna", 9), "/a/cessna.9af");
    EXPECT_EQ(AircraftBaseOf("/a/cessna.5af"), "/a/cessna");
    EXPECT_EQ(AircraftBaseOf("b.0a"), "");
    EXPECT_EQ(AircraftBaseOf("abc"), std::nullopt);
    EXPECT_EQ(FileName("/a/demo.0af.bmp"), "demo.0af.bmp");
    EXPECT_EQ(AbsolutePath("/a/../b"), "/a/../b");
    EXPECT_EQ(AbsolutePath("demo.0af"), (std::filesystem::current_path() / "demo.0af").string());
}

// Names are shown with the control characters a terminal would obey
// escaped, C1 controls (UTF-8 C2 80 to C2 9F) among them; everything else
// keeps its bytes.
TEST(EscapeControls, EscapesWhatATerminalWouldObey)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain.r8", "plain.r8"},
        {"\x1b[2J\n\t", "\\x1b[2J\\x0a\\x09"},
        {"a\x7f", "a\\x7f"},
        {"\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},
        // A no-break space, an e with an acute, bytes that are no UTF-8.
        {"\xc2\xa0" "caf\xc3\xa9 \xff\xfe", "\xc2\xa0" "caf\xc3\xa9 \xff\xfe"},
        {"end\xc2", "end\xc2"},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(EscapeControls(name), shown) << name;
}

TEST_F(CoreTest, CurrentFolderSaysWhenThereIsNone)
{
    const fs::path before = fs::current_path();
    EXPECT_EQ(CurrentFolder(), before.string());
    fs::create_directory(folder / "gone");
    ASSERT_EQ(::chdir((folder / "gone").c_str()), 0);
    fs::remove(folder / "gone");
    const FailureCode failure = FailureOf([] { CurrentFolder(); });
    fs::current_path(before);
    EXPECT_EQ(failure.Number, ENOENT);
    EXPECT_EQ(failure.Description, "Cannot find the current folder: No such file or directory");
}

TEST_F(CoreTest, StartUpInTheRootFolderGivesTwoSlashes)
{
    // The template is found in the user's data folder, whatever the root
    // folder holds, and the root's own place is named "//header2".
    fs::create_directories(folder / "data/pelvane");
    WriteFile(folder / "data/pelvane/header2", Bytes(HeaderSize, 5));
    AppState state;
    StartUp(state, "/", DataFolders{folder / "data", {}});
    EXPECT_EQ(state.HeaderTemplate.Place(), folder / "data/pelvane/header2");
    EXPECT_EQ(TemplatePlaces("/", DataFolders{folder / "data", {}}).front(), "//header2");
}

// The scratch folder is never the start folder: the user's runtime folder
// when it is one the user may write, else the system's temporary folder.
TEST_F(CoreTest, ScratchFolderIsTheRuntimeFolderElseTheTemporaryOne)
{
    fs::create_directory(folder / "runtime");
    fs::create_directory(folder / "tmp");
    WriteFile(folder / "file", {});
    const std::string runtime = folder / "runtime", tmp = folder / "tmp", missing = folder / "missing",
                      file = folder / "file";
    struct Case {
        const char* runtimeDir;
        const char* tmpDir;
        std::string folder;
    } cases[] = {
        {runtime.c_str(), tmp.c_str(), runtime},
        {nullptr, tmp.c_str(), tmp},
        {"relative", tmp.c_str(), tmp},
        {missing.c_str(), nullptr, "/tmp"},
        {file.c_str(), "", "/tmp"},
        {nullptr, nullptr, "/tmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScratchFolderFrom(c.runtimeDir, c.tmpDir), c.folder) << (c.runtimeDir ? c.runtimeDir : "unset");
}

// The template is parsed once into its size, the length of its textures
// and its palette; one that is no 8-bit, 1078-byte bitmap header says what
// it is, naming where it was found.
TEST_F(CoreTest, HeaderTemplateSaysWhatItIsOrWhatIsWrong)
{
    const tools::Palette palette = tools::RampPalette();
    std::vector<Colour> colours;
    for (const auto& entry : palette)
        colours.push_back({entry.red, entry.green, entry.blue});
    // 16 palette entries, and the pixels right after them at byte 118.
    Bytes pixelsSooner = tools::MakeHeader(256, 256, palette);
    pixelsSooner[10] = 118;
    pixelsSooner[11] = 0;
    pixelsSooner[46] = 16;
    pixelsSooner[47] = 0;
    Bytes fourBit = pixelsSooner;
    fourBit[28] = 4;
    Bytes compressed = tools::MakeHeader(256, 256, palette);
    compressed[30] = 1;
    std::vector<Colour> sixteen(colours.begin(), colours.begin() + 16);
    sixteen.resize(256, Colour{0, 0, 0});
    const struct {
        const char* what;
        Bytes header;
        int width, height;
        std::size_t textureLength;
        std::vector<Colour> palette;
        std::string problem;
    } cases[] = {
        {"ours", tools::MakeHeader(256, 256, palette), 256, 256, 65536, colours, ""},
        {"rows padded", tools::MakeHeader(30, 10, palette), 30, 10, 320, colours, ""},
        {"one pixel", tools::MakeHeader(1, 1, palette), 1, 1, 4, colours, ""},
        {"a texture", Counting(HeaderSize), 0, 0, 0, {}, "it is no bitmap header: it does not start with \"BM\""},
        {"4 bits a pixel", fourBit, 256, 256, 32768, {},
         "it is the header of a bitmap of 4 bits per pixel; a texture needs 8"},
        {"RLE8", compressed, 256, 256, 65536, colours,
         "it is the header of a compressed bitmap; a texture's pixels are not compressed"},
        {"pixels at 118, 16 colours listed", pixelsSooner, 256, 256, 65536, sixteen,
         "its pixels start at byte 118; a texture's start at byte 1078, after a 40-byte information header and 256 "
         "colours"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HeaderTemplate parsed(c.header, "/here/header2");
        EXPECT_EQ(parsed.Header(), c.header);
        EXPECT_EQ(parsed.Place(), "/here/header2");
        EXPECT_EQ(parsed.Width(), c.width);
        EXPECT_EQ(parsed.Height(), c.height);
        EXPECT_EQ(parsed.TextureLength(), c.textureLength);
        EXPECT_EQ(parsed.Palette(), c.palette);
        EXPECT_EQ(parsed.Problem().has_value(), !c.problem.empty());
        if (parsed.Problem()) {
            EXPECT_EQ(parsed.Problem()->Number, EINVAL);
            EXPECT_EQ(parsed.Problem()->Description, "\"/here/header2\" cannot be the header template: " + c.problem);
        }
    }
    EXPECT_EQ(HeaderTemplate().Problem()->Description,
              "\"\" cannot be the header template: it is no bitmap header: the file is empty");
}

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

// A program is started with each argument's own bytes, also a name that
// is not UTF-8, and a name beginning with '-' is no option to it.
TEST(StartProgram, ArgumentsKeepTheirBytes)
{
    TempFolder folder;
    const std::string odd = folder / "bad\xff\xfe.0af.bmp";
    const std::string out = folder / "out";
    ASSERT_TRUE(StartDetached({"sh", "-c", "printf %s \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"", "sh", odd, out}));
    for (int i = 0; i < 500 && !Exists(out); ++i)
        ::usleep(10000);
    EXPECT_EQ(ReadFile(out), Bytes(odd.begin(), odd.end()));
    EXPECT_FALSE(StartDetached({folder / "no-such-program"}));
    EXPECT_FALSE(StartDetached({}));
    EXPECT_EQ(FileArgument("-n.0af.bmp"), "./-n.0af.bmp");
    EXPECT_EQ(FileArgument("/x/-n.0af.bmp"), "/x/-n.0af.bmp");
}

// However many data folders the environment lists, the message names a
// few places and counts the rest, so that its box fits on a screen.
// An 8-bit palette is made whole one way: the entries listed, then black
// to 256, whichever reads it (FullPalette itself, the palette a template is
// made from, the template's own).
TEST(FullPalette, TheEntriesListedThenBlack)
{
    for (const std::size_t listed : {std::size_t(0), std::size_t(1), std::size_t(16), std::size_t(256),
                                     std::size_t(300)}) {
        SCOPED_TRACE(listed);
        const std::vector<Colour> colours = TestPalette(listed);
        std::vector<Colour> expected(256, Colour{0, 0, 0});
        std::copy_n(colours.begin(), std::min<std::size_t>(listed, 256), expected.begin());
        EXPECT_EQ(FullPalette(colours), expected);
        if (listed == 0 || listed > 256)
            continue;  // no bitmap lists none (0 means all), nor more than 256
        BitmapLayout layout = LayoutOf(40, 8, BiRgb, listed);
        layout.width = 4;
        layout.height = 2;
        const Bytes bitmap = BitmapFile(layout, Bytes(8, 0));
        const tools::Palette made = tools::PaletteFromBitmap(bitmap);
        EXPECT_EQ(std::vector<Colour>(made.begin(), made.end()), expected) << "a template's palette from a bitmap";
        const Bytes header(bitmap.begin(), bitmap.begin() + static_cast<long>(54 + 4 * listed));
        EXPECT_EQ(HeaderTemplate(header, "header2").Palette(), expected) << "the template's";
    }
}

TEST(HeaderTemplate, ManyPlacesAreCountedNotListed)
{
    const std::string tail = ". To make one, run \"pelvane-header --install\" or install the pelvane package.";
    std::vector<std::string> places;
    for (int i = 0; i < 6000; ++i)
        places.push_back("/d" + std::to_string(i) + "/pelvane/header2");
    EXPECT_EQ(NoTemplateAt(places).Description,
              "No header template was found. Looked for \"/d0/pelvane/header2\", \"/d1/pelvane/header2\", "
              "\"/d2/pelvane/header2\", \"/d3/pelvane/header2\", \"/d4/pelvane/header2\" and 5995 more places"
                  + tail);
    places.resize(6);
    EXPECT_EQ(NoTemplateAt(places).Description.find("more places"), std::string::npos) << "six are all named";
}

}  // namespace

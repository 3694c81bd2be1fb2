// The conversion core: start-up, the byte conversions and the file
// operations, in temporary folders.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "core/AppState.h"
#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "core/FileHandle.h"
#include "core/Files.h"
#include "tools/BitmapHeader.h"

using namespace pelvane;
using pelvane::testing::Counting;
using pelvane::testing::FailureOf;
using pelvane::testing::FailureWithFilesLimitedTo;
using pelvane::testing::Exists;
using pelvane::testing::ReadFile;
using pelvane::testing::TempFolder;
using pelvane::testing::WriteFile;

namespace {

namespace fs = std::filesystem;

// Gives the string's bytes without any terminating zero.
Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// `action "path": <the system's text for error>`, as the file operations
// describe a failure.
std::string Described(const std::string& action, const std::string& path, int error)
{
    // Builds the failure text from the system's message for the error number, as the file
    // operations are expected to word it.
    return action + " \"" + path + "\": " + std::strerror(error);
}

std::size_t FilesIn(const std::string& folder)
{
    // Counts the entries directly in the folder, whatever their kind and without going into
    // subfolders. The tests use it to show that no temporary file was left behind.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A named pipe, and optionally a descriptor on it that holds its other end
// open without ever reading or writing.
class Pipe {
public:
    // otherEnd is a set of open flags, not a descriptor. O_RDONLY is 0, so -1 marks "no other
    // end". O_NONBLOCK lets opening one end return without waiting for the pipe's other side.
    Pipe(const std::string& path, int otherEnd = -1) : path_(path)
    {
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        if (otherEnd >= 0)
            other_ = FileHandle(path, otherEnd | O_NONBLOCK, "open");
    }
    const std::string& path() const { return path_; }
    // Replaces the held handle with an empty one, dropping this end of the pipe.
    void CloseOtherEnd() { other_ = FileHandle(); }

private:
    std::string path_;
    FileHandle other_;
};

// Each test gets a fresh TempFolder of its own.
class CoreTest : public ::testing::Test {
protected:
    TempFolder folder;
};

// ---- byte conversions ----

TEST_F(CoreTest, TextureToBitmapPutsTheTemplateInFront)
{
    // An empty texture yields the template alone, byte for byte.
    const Bytes header = Counting(HeaderSize, 7);
    EXPECT_EQ(TextureToBitmap(header, {}), header);

    // Checked against bytes written out by hand, not only by a round trip.
    const Bytes bitmap = TextureToBitmap(Bytes(HeaderSize, 0xAA), {0x01, 0x02, 0x03});
    // Expected: 1078 bytes of 0xAA, then the three texture bytes at 1078, 1079 and 1080.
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
    // Anything up to 1078 bytes gives an empty texture. 1079 keeps its last byte, and 66614 = 1078
    // + 65536 keeps 65536. The expected bytes are the bitmap with length minus expected bytes
    // skipped from the front.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{1077, 0}, Case{1078, 0}, Case{1079, 1}, Case{66614, 65536}}) {
        const Bytes bitmap = Counting(c.length);
        EXPECT_EQ(BitmapToTexture(bitmap), Bytes(bitmap.begin() + static_cast<long>(c.length - c.expected), bitmap.end()))
            << "bitmap of " << c.length << " bytes";
    }
}

TEST_F(CoreTest, ReadTextureFileTakesAWellFormedBitmapAsItIs)
{
    // A 4 by 2 bitmap header built with a ramp palette; it serves both as the template and as the
    // start of a well-formed file.
    const Bytes header = tools::MakeHeader(4, 2, tools::RampPalette());
    struct Case {
        const char* name;
        Bytes file;
        bool isBitmap;
    };
    // Four one-byte pixels fill a row of four with no padding, so 8 pixel bytes complete this 4 by
    // 2 bitmap.
    Bytes bitmap = header;
    bitmap.insert(bitmap.end(), 8, 7);
    // An 8 by 8 bitmap with its 64 pixel bytes: well formed, though its size differs from the
    // template's, and still taken as it is.
    Bytes otherSize = tools::MakeHeader(8, 8, tools::RampPalette());
    otherSize.resize(otherSize.size() + 64, 3);
    // One byte short of its pixels, so it is treated as a texture even though it starts like a
    // bitmap.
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
        // A file read as a bitmap comes back unchanged. Anything else comes back as a texture
        // behind the template, as TextureToBitmap builds it.
        const TextureFile file = ReadTextureFile(folder / "plane.0af", header);
        EXPECT_EQ(file.isBitmap, c.isBitmap);
        EXPECT_EQ(file.image, c.isBitmap ? c.file : TextureToBitmap(header, c.file));
    }
}

// Each row of one-byte pixels is padded to a multiple of four. Width 30 gives 32 bytes per row,
// times 10 rows is 320; 1 by 1 gives 4; 256 by 256 gives 65536.
TEST_F(CoreTest, TextureLengthIsTheTemplatesPaddedRows)
{
    EXPECT_EQ(TextureLength(tools::MakeHeader(256, 256, tools::RampPalette())), 65536u);
    EXPECT_EQ(TextureLength(tools::MakeHeader(30, 10, tools::RampPalette())), 320u);
    EXPECT_EQ(TextureLength(tools::MakeHeader(1, 1, tools::RampPalette())), 4u);
    // Counting bytes form no bitmap header, and the length read from them is 0.
    EXPECT_EQ(TextureLength(Counting(HeaderSize)), 0u) << "a template that is no bitmap header says nothing";
}

// ---- reading ----

TEST_F(CoreTest, ReadWholeFileGivesEveryByte)
{
    // 70000 bytes, more than 65536, are all returned in order.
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
    // Truncating to one byte past ReadLimit makes a sparse file that is too large without writing
    // its data.
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(ReadLimit) + 1), 0);
    // A missing file, a folder, a missing parent folder and an over-long file fail. /dev/zero
    // fails with EFBIG too, since it never ends and so passes the limit.
    const Case cases[] = {
        {folder / "missing", ENOENT, Described("Cannot read", folder / "missing", ENOENT)},
        {folder / "a folder", EISDIR, Described("Cannot read", folder / "a folder", EISDIR)},
        {folder / "missing folder/file", ENOENT, Described("Cannot read", folder / "missing folder/file", ENOENT)},
        {huge, EFBIG, "Cannot read \"" + huge + "\": it is larger than 256 MiB, far more than any picture holds"},
        {"/dev/zero", EFBIG, "Cannot read \"/dev/zero\": it is larger than 256 MiB, far more than any picture holds"},
    };
    for (const Case& c : cases) {
        const FailureCode failure = FailureOf([&] { ReadWholeFile(c.path); });
        EXPECT_EQ(failure.Number, c.number) << c.path;
        EXPECT_EQ(failure.Description, c.description);
    }
}

// Exactly ReadLimit bytes are read, from a file or a pipe (one more is
// refused above). Reading the limit allocates its 256 MiB.
TEST_F(CoreTest, ReadWholeFileReadsUpToTheLimitExactly)
{
    const std::string sparse = folder / "sparse";
    WriteFile(sparse, {});
    // A sparse file of exactly ReadLimit bytes reads back in full as zeros.
    ASSERT_EQ(::truncate(sparse.c_str(), static_cast<off_t>(ReadLimit)), 0);
    const Bytes whole = ReadWholeFile(sparse);
    EXPECT_EQ(whole.size(), ReadLimit);
    EXPECT_TRUE(std::all_of(whole.begin(), whole.end(), [](unsigned char b) { return b == 0; }));

    // A reader that never reads keeps the pipe open for the writer until
    // ReadWholeFile opens it.
    std::signal(SIGPIPE, SIG_IGN);
    // SIGPIPE is ignored just above, so a write after the reader leaves fails with an error
    // instead of ending the test process. The idle O_RDONLY end lets the writer's blocking open
    // below return at once.
    Pipe pipe(folder / "pipe", O_RDONLY);
    const int writer = ::open(pipe.path().c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ::fcntl(writer, F_SETPIPE_SZ, 1 << 20);  // fewer turns between writer and reader
    // Writes exactly ReadLimit bytes in 1 MiB chunks. Growing the pipe to 1 MiB just above cuts
    // how often writer and reader take turns.
    std::thread writing([writer] {
        const Bytes chunk(1 << 20, 7);
        for (std::size_t left = ReadLimit; left > 0;) {
            const ssize_t n = ::write(writer, chunk.data(), std::min(left, chunk.size()));
            // The reader has stopped, or the pipe's reading ends were closed.
            if (n <= 0)
                break;  // the reader gave up
            left -= static_cast<std::size_t>(n);
        }
        ::close(writer);
    });
    // A thrown FailureCode is caught here. Letting it escape would destroy the thread while it is
    // still joinable, which ends the program.
    try {
        EXPECT_EQ(ReadWholeFile(pipe.path()).size(), ReadLimit);
    } catch (const FailureCode& failure) {
        ADD_FAILURE() << failure.Description;
    }
    // The idle reader goes, so that a writer still writing fails.
    pipe.CloseOtherEnd();
    // The held read end is dropped just above first, so a writer left mid-write gets an error
    // instead of blocking, and the join returns.
    writing.join();
}

TEST_F(CoreTest, ReadWholeFileNeverWaitsForEverOnAPipe)
{
    // No writer: an empty file, at once.
    const Pipe lonely(folder / "lonely");
    // With no writer, the read finds end of file at once and gives no bytes.
    EXPECT_TRUE(ReadWholeFile(lonely.path()).empty());

    // A writer that never writes: a failure after the bounded wait.
    const Pipe silent(folder / "silent", O_RDWR);
    // The O_RDWR end counts as a writer that never writes. The read gives up after 2 seconds with
    // ETIMEDOUT instead of waiting for ever.
    const FailureCode failure = FailureOf([&] { ReadWholeFile(silent.path()); });
    EXPECT_EQ(failure.Number, ETIMEDOUT);
    EXPECT_EQ(failure.Description, "Cannot read \"" + silent.path()
                                       + "\": the other end of the pipe or device did not answer within 2 seconds");
}

TEST_F(CoreTest, ReadRegularFileStartReadsTheStartOfRegularFilesOnly)
{
    WriteFile(folder / "long", Counting(5000));
    // Each limit gives min(limit, 5000) bytes from the start: 0 gives nothing, and 5001 or 9000
    // give the whole 5000.
    for (const std::size_t limit : {0u, 1078u, 4999u, 5000u, 5001u, 9000u})
        EXPECT_EQ(ReadRegularFileStart(folder / "long", limit), Counting(std::min<std::size_t>(limit, 5000))) << limit;

    // A named pipe and /dev/zero are both refused with EINVAL for not being regular files.
    const Pipe pipe(folder / "pipe");
    for (const std::string& path : {pipe.path(), std::string("/dev/zero")}) {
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
    // The file is left write-only for its owner. The EACCES depends on permissions being enforced,
    // which they are not for root.
    fs::permissions(folder / "secret", fs::perms::owner_write);
    const FailureCode failure = FailureOf([&] { ReadWholeFile(folder / "secret"); });
    EXPECT_EQ(failure.Number, EACCES);
    EXPECT_EQ(failure.Description, Described("Cannot read", folder / "secret", EACCES));
}

// ---- writing ----

TEST_F(CoreTest, WriteOverNeverShortensAndCreatesMissingFiles)
{
    // Writing 10 bytes over 100 replaces the first 10 and keeps the other 90; the file is not cut
    // short.
    WriteFile(folder / "long", Counting(100));
    WriteOver(folder / "long", Bytes(10, 0xEE));
    Bytes expected = Counting(100);
    std::fill_n(expected.begin(), 10, 0xEE);
    EXPECT_EQ(ReadFile(folder / "long"), expected);

    // A missing file is made, holding just the bytes given.
    WriteOver(folder / "new", Counting(10));
    EXPECT_EQ(ReadFile(folder / "new"), Counting(10));
}

// Writing through a link fails with ELOOP and leaves the file it points to untouched.
TEST_F(CoreTest, WriteOverRefusesASymbolicLink)
{
    WriteFile(folder / "victim", Counting(20));
    fs::create_symlink(folder / "victim", folder / "link");
    const FailureCode failure = FailureOf([&] { WriteOver(folder / "link", Bytes(5, 1)); });
    EXPECT_EQ(failure.Number, ELOOP);
    EXPECT_EQ(failure.Description, "Cannot write \"" + folder / "link" + "\": it is a symbolic link, which is not followed");
    EXPECT_EQ(ReadFile(folder / "victim"), Counting(20));
}

// Unlike WriteOver, the result holds exactly the new bytes: a file of 100 becomes 10.
TEST_F(CoreTest, ReplaceFileLeavesExactlyTheBytes)
{
    WriteFile(folder / "long", Counting(100));
    ReplaceFile(folder / "long", Counting(10, 50));
    EXPECT_EQ(ReadFile(folder / "long"), Counting(10, 50));

    ReplaceFile(folder / "missing", Counting(10));
    EXPECT_EQ(ReadFile(folder / "missing"), Counting(10));

    // A name of 255 bytes, the usual longest a folder entry may have, can be replaced as well.
    const std::string longName = folder / std::string(255, 'n');
    WriteFile(longName, Counting(100));
    ReplaceFile(longName, Counting(10));
    EXPECT_EQ(ReadFile(longName), Counting(10));

    // Nothing but the three files is left in the folder.
    EXPECT_EQ(FilesIn(folder.path()), 3u);
}

// Replacing through a link writes the file it points to. The link stays a link, and the target
// keeps its 0640 mode.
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
    const mode_t old = ::umask(022);
    // With umask 022 a new file gets 0644, the 0640 of mode plus others_read. With umask 077 it
    // gets 0600. The umask is restored afterwards so later tests are not affected.
    ReplaceFile(folder / "new", Counting(10));
    ::umask(077);
    ReplaceFile(folder / "private", Counting(10));
    ::umask(old);
    EXPECT_EQ(fs::status(folder / "new").permissions(), mode | fs::perms::others_read);
    EXPECT_EQ(fs::status(folder / "private").permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // A chain of links, relative to the folder each lies in.
    fs::create_directory(folder / "sub");
    // chain points to sub/up, which points to ../target. Each link is resolved against the folder
    // it lies in; resolving against the first link's folder would miss the target.
    fs::create_symlink("../target", folder / "sub/up");
    fs::create_symlink("sub/up", folder / "chain");
    ReplaceFile(folder / "chain", Counting(7));
    EXPECT_TRUE(fs::is_symlink(folder / "chain"));
    EXPECT_TRUE(fs::is_symlink(folder / "sub/up"));
    EXPECT_EQ(ReadFile(folder / "target"), Counting(7));

    // A link to a file not yet there makes the file and stays a link.
    fs::create_symlink("made", folder / "dangling");
    // The link points to a missing file "made". The file is created there, and the link is not
    // replaced by a regular file.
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
    // /dev/full gives ENOSPC, a folder gives EISDIR, a missing parent gives ENOENT, and a link to
    // itself gives ELOOP with its own wording. A named pipe with no reader gives ENXIO.
    const Case cases[] = {
        {"/dev/full", ENOSPC, Described("Cannot write", "/dev/full", ENOSPC)},
        {folder / "a folder", EISDIR, Described("Cannot write", folder / "a folder", EISDIR)},
        {folder / "missing folder/file", ENOENT, Described("Cannot write", folder / "missing folder/file", ENOENT)},
        {folder / "loop", ELOOP, Described("Cannot follow the link", folder / "loop", ELOOP)},
        {noReader.path(), ENXIO, Described("Cannot write", noReader.path(), ENXIO)},
    };
    for (const Case& c : cases) {
        const FailureCode failure = FailureOf([&] { ReplaceFile(c.path, Counting(10)); });
        EXPECT_EQ(failure.Number, c.number) << c.path;
        EXPECT_EQ(failure.Description, c.description);
    }
    // Only the folder, the looping link and the pipe remain; no failure left a temporary file.
    EXPECT_EQ(FilesIn(folder.path()), 3u);
}

TEST_F(CoreTest, ReplaceFileGivesUpOnAPipeThatIsNotRead)
{
    const Pipe stuck(folder / "stuck", O_RDONLY);
    // 1 MiB is more than a pipe holds by default, and the reader never reads. The write gives up
    // after 2 seconds with ETIMEDOUT.
    const FailureCode failure = FailureOf([&] { ReplaceFile(stuck.path(), Bytes(1 << 20, 1)); });
    EXPECT_EQ(failure.Number, ETIMEDOUT);
    EXPECT_EQ(failure.Description, "Cannot write \"" + stuck.path()
                                       + "\": the other end of the pipe or device did not answer within 2 seconds");
}

TEST_F(CoreTest, ReplaceFileThatFailsHalfWayKeepsTheOldFile)
{
    // A file size limit makes the write fail part way, as a full disk would,
    // and works under root too.
    WriteFile(folder / "texture.r8", Counting(100));
    // Under a 1000-byte file size limit, writing 5000 bytes fails with EFBIG part way.
    const FailureCode failure =
        FailureWithFilesLimitedTo(1000, [&] { ReplaceFile(folder / "texture.r8", Counting(5000)); });

    // The old 100 bytes survive and only the one file is left, so the partial write never took the
    // file's place.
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
    // Read-only for its owner, in a folder that can be written.
    fs::permissions(folder / "read-only.r8", fs::perms::owner_read);
    fs::create_directory(folder / "locked");
    WriteFile(folder / "locked/texture.r8", Counting(100));
    // The folder can be listed and entered but not written, though the file inside it may be.
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // Both fail with EACCES and keep their 100 bytes.
    for (const std::string& path : {folder / "read-only.r8", folder / "locked/texture.r8"}) {
        const FailureCode failure = FailureOf([&] { ReplaceFile(path, Counting(10)); });
        EXPECT_EQ(failure.Number, EACCES);
        EXPECT_EQ(failure.Description, Described("Cannot write", path, EACCES));
        EXPECT_EQ(ReadFile(path), Counting(100));
    }
}

// ---- removing ----

TEST_F(CoreTest, RemoveFileRemovesTheNameIfThere)
{
    // A missing name and a missing parent folder are both no failure for RemoveFile.
    RemoveFile(folder / "missing");
    RemoveFile(folder / "missing folder/missing");
    EXPECT_FALSE(Exists(folder / "missing"));

    WriteFile(folder / "present", Counting(3));
    RemoveFile(folder / "present");
    EXPECT_FALSE(Exists(folder / "present"));

    // Removing a link removes only the link; the target keeps its bytes.
    WriteFile(folder / "target", Counting(3));
    fs::create_symlink(folder / "target", folder / "link");
    RemoveFile(folder / "link");
    EXPECT_FALSE(Exists(folder / "link"));
    EXPECT_EQ(ReadFile(folder / "target"), Counting(3));

    // A folder is not removed; RemoveFile fails with EISDIR.
    fs::create_directory(folder / "a folder");
    const FailureCode failure = FailureOf([&] { RemoveFile(folder / "a folder"); });
    EXPECT_EQ(failure.Number, EISDIR);
    EXPECT_EQ(failure.Description, Described("Cannot remove", folder / "a folder", EISDIR));
}

// Unlike RemoveFile, DeleteFile fails with ENOENT when the name is missing.
TEST_F(CoreTest, DeleteFileFailsForAMissingFile)
{
    const FailureCode failure = FailureOf([&] { DeleteFile(folder / "missing"); });
    EXPECT_EQ(failure.Number, ENOENT);
    EXPECT_EQ(failure.Description, Described("Cannot delete", folder / "missing", ENOENT));
    WriteFile(folder / "present", {});
    DeleteFile(folder / "present");
    EXPECT_FALSE(Exists(folder / "present"));
}

// ---- the scratch file ----

TEST_F(CoreTest, ScratchRoundTripGivesBackExactlyWhatItWrote)
{
    // The bytes are written to the scratch name and read back unchanged, including an empty set.
    // The name is gone afterwards.
    const std::string scratch = folder / "~temp.bmp";
    EXPECT_EQ(ScratchRoundTrip(scratch, Counting(5000, 3)), Counting(5000, 3));
    EXPECT_EQ(ScratchRoundTrip(scratch, {}), Bytes());
    EXPECT_FALSE(Exists(scratch));

    // A longer stale scratch file is not read with the new bytes.
    WriteFile(scratch, Bytes(100000, 'x'));
    // A stale file of 100000 bytes is there first, but only the 10 new bytes come back, not the
    // old tail.
    EXPECT_EQ(ScratchRoundTrip(scratch, Counting(10)), Counting(10));
    EXPECT_FALSE(Exists(scratch));

    // A link planted at the name is removed, never followed.
    WriteFile(folder / "victim", Counting(20));
    // A link planted at the scratch name leaves the victim's 20 bytes untouched. Afterwards only
    // the victim is in the folder, so the link is gone too.
    fs::create_symlink(folder / "victim", scratch);
    EXPECT_EQ(ScratchRoundTrip(scratch, Counting(10)), Counting(10));
    EXPECT_EQ(ReadFile(folder / "victim"), Counting(20));
    EXPECT_EQ(FilesIn(folder.path()), 1u);
}

TEST_F(CoreTest, ScratchRoundTripThatFailsLeavesNoScratchFile)
{
    const std::string scratch = folder / "~temp.bmp";
    // A folder at the scratch name fails with EISDIR. It is removed before the next case.
    fs::create_directory(scratch);
    EXPECT_EQ(FailureOf([&] { ScratchRoundTrip(scratch, Counting(10)); }).Number, EISDIR);
    fs::remove(scratch);

    // A write cut short by the 1000-byte limit fails with EFBIG and leaves no scratch file.
    const FailureCode failure = FailureWithFilesLimitedTo(1000, [&] { ScratchRoundTrip(scratch, Counting(5000)); });
    EXPECT_EQ(failure.Number, EFBIG);
    EXPECT_FALSE(Exists(scratch));
}

// ---- start-up ----

TEST_F(CoreTest, StartUpReadsTheFirstHeaderSizeBytesOfTheTemplate)
{
    // Template lengths around the edge: shorter than a header fails.
    struct Case {
        std::size_t length;
        bool starts;
    };
    // The same lengths around 1078, checked here against a template held as plain bytes in
    // AppState.
    for (const Case c : {Case{0, false}, Case{1077, false}, Case{1078, true}, Case{1079, true}}) {
        SCOPED_TRACE(c.length);
        WriteFile(folder / "header2", Counting(c.length, 4));
        AppState state;
        if (c.starts) {
            StartUp(state, folder.path());
            EXPECT_EQ(state.HeaderTemplate, Counting(HeaderSize, 4));
        } else {
            const FailureCode failure = FailureOf([&] { StartUp(state, folder.path()); });
            EXPECT_EQ(failure.Number, EINVAL);
            EXPECT_EQ(failure.Description, "\"" + folder / "header2" + "\" holds " + std::to_string(c.length)
                                               + " bytes; a header template needs 1078");
            EXPECT_TRUE(state.HeaderTemplate.empty());
        }
        // The work folder is the start folder with a trailing slash, whether start-up succeeded or
        // not.
        EXPECT_EQ(state.WorkFolder, folder.path() + "/");
        // The scratch file lies in the work folder under the name ~temp.bmp.
        EXPECT_EQ(ScratchPath(state), folder / "~temp.bmp");
    }
}

// The template name is shared with the start-up test file, and the two are expected to fail the
// same way.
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

// The same cases as the other data folder test, checked against the same DataFoldersFrom.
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
    // The template is searched for in three places, but the work folder stays the start folder.
    const std::string start = folder / "start", user = folder / "user", system = folder / "system";
    const DataFolders folders{user, {folder / "nowhere", system}};
    struct Case {
        bool inStart, inUser, inSystem;
        unsigned char found;  // the first byte of the template found; 0 none
    };
    const Case cases[] = {
        {true, true, true, 1}, {false, true, true, 2}, {false, false, true, 3},
        {true, false, true, 1}, {false, false, false, 0},
    };
    // Fresh trees each case, as in the other copy of this search.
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
            EXPECT_EQ(state.HeaderTemplate, Bytes(HeaderSize, c.found));
        } else {
            const FailureCode failure = FailureOf([&] { StartUp(state, start, folders); });
            EXPECT_EQ(failure.Number, ENOENT);
            EXPECT_EQ(failure.Description, "No header template was found. Looked for \"" + start + "/header2\", \""
                                               + user + "/pelvane/header2\", \"" + folder.path()
                                               + "/nowhere/pelvane/header2\", \"" + system + "/pelvane/header2\". To make one, run "
                                               + "\"pelvane-header --install\" or install the pelvane package.");
        }
        // The work folder is the start folder even when the template came from a data folder or
        // was not found.
        EXPECT_EQ(state.WorkFolder, start + "/") << "the scratch file stays in the start folder";
    }
    // A broken template in an earlier place is reported, not passed over.
    WriteFile(start + "/header2", Bytes(10, 1));
    AppState state;
    EXPECT_EQ(FailureOf([&] { StartUp(state, start, folders); }).Number, EINVAL);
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
    // folder holds; the work folder is the root all the same.
    fs::create_directories(folder / "data/pelvane");
    WriteFile(folder / "data/pelvane/header2", Bytes(HeaderSize, 5));
    AppState state;
    // The template comes from the test's data folder, while the work folder is the root.
    StartUp(state, "/", DataFolders{folder / "data", {}});
    // The trailing slash added to "/" gives "//".
    EXPECT_EQ(state.WorkFolder, "//");
    // The scratch path is the work folder followed directly by ~temp.bmp.
    EXPECT_EQ(ScratchPath(state), "//~temp.bmp");
}

}  // namespace

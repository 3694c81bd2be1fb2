// Hostile files through the real commands: pipes, devices, folders, files
// too large, empty or cut short where a texture or bitmap should be, odd
// things planted at the old scratch file's name, saves into pipes, read-only
// and full file systems, another user's file at the old scratch name, a
// scratch folder that cannot be used, and names that are not UTF-8. Each must end in
// the exact message given (or none), with the program still running and no
// file changed but those the command is meant to change.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "GuiTestSupport.h"
#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "core/FileHandle.h"
#include "core/Deadline.h"
#include "gallery/Form3.h"
#include "widgets/ElidedLabel.h"
#include "app/FileWatcher.h"
#include "widgets/PictureBox.h"

using namespace pelvane;
using namespace pelvane::testing;
namespace fs = std::filesystem;

namespace {

// What the bitmap reader says of a header template with no pixels after it.
const QString NoPixels = QStringLiteral("its pixels end after 0 of the 65536 bytes its size needs");

// Everything under a folder, each entry with what tells it apart: a regular
// file's bytes (a large one's size, inode and change time), a link's
// target, the kind and owner of anything else.
using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const std::string& root)
{
    Snapshot entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0) {
            ADD_FAILURE() << "cannot look at " << entry.path();
            continue;
        }
        std::string seen = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " ";
        if (S_ISREG(st.st_mode) && st.st_size <= (1 << 20)) {
            const Bytes bytes = ReadFile(entry.path());
            seen += std::string(bytes.begin(), bytes.end());
        } else if (S_ISREG(st.st_mode)) {
            seen += std::to_string(st.st_size) + " " + std::to_string(st.st_ino) + " "
                    + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        } else if (S_ISLNK(st.st_mode)) {
            seen += fs::read_symlink(entry.path()).string();
        }
        entries[entry.path().lexically_relative(root).string()] = seen;
    }
    return entries;
}

// The names that appeared, went or changed.
std::vector<std::string> Changed(const Snapshot& before, const Snapshot& after)
{
    std::vector<std::string> names;
    for (const auto& [name, seen] : before)
        if (!after.contains(name) || after.at(name) != seen)
            names.push_back(name);
    for (const auto& [name, seen] : after)
        if (!before.contains(name))
            names.push_back(name);
    return names;
}

void MakePipe(const std::string& path)
{
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
}

QString Failure(int number, const std::string& description)
{
    return QStringLiteral("Error %1: %2").arg(number).arg(QString::fromStdString(description));
}

QString NoPicture(const std::string& path)
{
    return Failure(NotAPicture, "\"" + path + "\" cannot be decoded as a picture: " + NoPixels.toStdString());
}

std::string TooLarge(const std::string& path)
{
    return "Cannot read \"" + path + "\": it is larger than 256 MiB, far more than any picture holds";
}

// A small tmpfs mounted on a folder for the length of a test, when the test
// runs as root and may mount.
class Tmpfs {
public:
    Tmpfs(const std::string& folder, const char* options) : folder_(folder)
    {
        fs::create_directory(folder);
        if (::geteuid() != 0) {
            skip_ = "mounting a file system needs root";
            return;
        }
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options) != 0)
            skip_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
        options_ = options;
    }
    ~Tmpfs()
    {
        if (skip_.empty())
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

    // Why the test cannot have its file system; empty when it has it.
    const std::string& skip() const { return skip_; }
    // Takes the file system away at once, as a drive pulled out would.
    void Unmount()
    {
        ASSERT_EQ(::umount2(folder_.c_str(), MNT_DETACH), 0) << std::strerror(errno);
        skip_ = "unmounted";
    }
    void MakeReadOnly()
    {
        ASSERT_EQ(::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                          options_.c_str()),
                  0)
            << std::strerror(errno);
    }

private:
    std::string folder_;
    std::string options_;
    std::string skip_;
};

// Truncates a file to `length` as soon as anyone opens it: a texture that
// shrinks under the program between its open and its reads.
class ShrinkOnOpen {
public:
    ShrinkOnOpen(const std::string& path, off_t length) : watch_(::inotify_init1(IN_CLOEXEC), path, "inotify")
    {
        if (::inotify_add_watch(watch_.Descriptor(), path.c_str(), IN_OPEN) < 0)
            ADD_FAILURE() << "cannot watch " << path << ": " << std::strerror(errno);
        thread_ = std::thread([this, path, length] {
            pollfd opened{watch_.Descriptor(), POLLIN, 0};
            if (::poll(&opened, 1, 10000) == 1)
                shrunk_ = ::truncate(path.c_str(), length) == 0;
        });
    }
    ~ShrinkOnOpen() { Shrunk(); }
    ShrinkOnOpen(const ShrinkOnOpen&) = delete;
    ShrinkOnOpen& operator=(const ShrinkOnOpen&) = delete;

    // Whether it was opened and shrunk; waits for that.
    bool Shrunk()
    {
        if (thread_.joinable())
            thread_.join();
        return shrunk_;
    }

private:
    FileHandle watch_;
    std::thread thread_;
    bool shrunk_ = false;
};

class HostileTest : public WindowTest {
protected:
    qint64 ViewKey() const { return form->View()->Picture().cacheKey(); }
    bool ViewEmpty() const { return form->View()->Picture().isNull(); }

    // The one message shown since the last call, or "" for none.
    QString Shown()
    {
        EXPECT_LE(prompter.messages.size(), 1u);
        if (prompter.messages.empty())
            return {};
        EXPECT_EQ(prompter.messages[0].title, ErrorTitle);
        const QString text = prompter.messages[0].text;
        prompter.messages.clear();
        return text;
    }
    void Run(const char* action, const std::string& chosen)
    {
        prompter.Answer({chosen});
        ASSERT_TRUE(Choose(action));
    }
    // A good texture shown and ready to save.
    void ShowGoodTexture()
    {
        Run("mTexOpen", Put("good.r8", TestTexture(9)));
        ASSERT_EQ(Shown(), "");
        ASSERT_FALSE(ViewEmpty());
    }
    // Ends the program and starts it again in `startFolder`.
    void Restart(const std::string& startFolder)
    {
        form.reset();
        workspace.reset();
        state = AppState();
        StartUp(state, startFolder);
        state.ScratchFolder = scratch.path();
        workspace = std::make_unique<Workspace>(state, preferences, prompter);
        form = std::make_unique<Form1>(*workspace, prompter);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
};

// ---- what the user chooses to open ----

struct HostileFile {
    const char* what;
    std::function<void(const std::string& path)> make;
    // The failure of reading it, or 0 when its bytes (none) are read.
    int number;
    std::function<std::string(const std::string& path)> description;
};

const HostileFile HostileFiles[] = {
    {"a pipe with no writer", MakePipe, 0, nullptr},
    {"a link to /dev/zero",
     [](const std::string& path) { fs::create_symlink("/dev/zero", path); }, EFBIG, TooLarge},
    {"a file over the size limit",
     [](const std::string& path) {
         WriteFile(path, {});
         ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(ReadLimit) + 1), 0);  // sparse
     },
     EFBIG, TooLarge},
    {"a folder", [](const std::string& path) { fs::create_directory(path); }, EISDIR,
     [](const std::string& path) { return Described("Cannot read", path, EISDIR); }},
    {"an empty file", [](const std::string& path) { WriteFile(path, {}); }, 0, nullptr},
};

// Open Texture, Open BMP and the gallery on each hostile file: the exact
// message, the program goes on, and nothing changes.
TEST_F(HostileTest, HostileFilesChosenToOpen)
{
    const std::string planeSlot0 = Put("plane.0af", TestTexture(1));
    const std::string hostile = folder / "plane.1af";
    for (const HostileFile& file : HostileFiles) {
        SCOPED_TRACE(file.what);
        fs::remove_all(hostile);
        file.make(hostile);
        const QString textureMessage =
            file.number == 0 ? NoPicture(hostile) : Failure(file.number, file.description(hostile));

        // Open Texture.
        ShowGoodTexture();
        Bytes image = CurrentImage();
        qint64 view = ViewKey();
        const QString status = form->StatusText();
        Snapshot before = Take(folder.path());
        Run("mTexOpen", hostile);
        EXPECT_EQ(Shown(), textureMessage);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(CurrentImage(), image);
        EXPECT_EQ(ViewKey(), view);
        EXPECT_EQ(form->StatusText(), status);
        EXPECT_TRUE(SavesEnabled());
        EXPECT_EQ(Changed(before, Take(folder.path())), std::vector<std::string>{});

        // Open BMP.
        ShowGoodTexture();
        image = CurrentImage();
        view = ViewKey();
        before = Take(folder.path());
        Run("mBMPopen", hostile);
        EXPECT_EQ(Shown(), file.number == 0 ? QStringLiteral("Not a valid BMP file!")
                                            : QStringLiteral(" Unknown Error... %1\n\n%2")
                                                  .arg(file.number)
                                                  .arg(QString::fromStdString(file.description(hostile))));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(CurrentImage(), image);
        EXPECT_EQ(ViewKey(), view);
        EXPECT_EQ(form->StatusText(), status);
        EXPECT_TRUE(SavesEnabled());
        EXPECT_EQ(Changed(before, Take(folder.path())), std::vector<std::string>{});

        // The gallery stops quietly before it, and its empty slot picks
        // nothing.
        ShowGoodTexture();
        image = CurrentImage();
        view = ViewKey();
        before = Take(folder.path());
        Run("mAirShow", planeSlot0);
        EXPECT_EQ(Shown(), "");
        Form3* gallery = form->Gallery();
        ASSERT_NE(gallery, nullptr);
        EXPECT_FALSE(gallery->Picture(0)->Picture().isNull());
        EXPECT_EQ(gallery->Caption(0)->FullText(), "plane.0af");
        EXPECT_TRUE(gallery->Picture(1)->Picture().isNull());
        EXPECT_EQ(gallery->Caption(1)->FullText(), "");
        RealDoubleClick(gallery->Picture(1));
        EXPECT_EQ(Shown(), "");
        EXPECT_TRUE(form->isVisible() && gallery->isVisible());
        EXPECT_EQ(CurrentImage(), image);
        EXPECT_EQ(ViewKey(), view);
        EXPECT_EQ(Changed(before, Take(folder.path())), std::vector<std::string>{});
    }
}

// A texture cut short: a pipe whose writer has gone after half of it, and a
// file truncated the moment the program opens it. What was read is shown.
TEST_F(HostileTest, ATextureCutShortShowsWhatWasRead)
{
    const Bytes texture = TestTexture(3);
    const Bytes half(texture.begin(), texture.begin() + texture.size() / 2);
    Bytes halfImage = TestHeader();
    halfImage.insert(halfImage.end(), half.begin(), half.end());

    // The pipe holds half a texture; its writer closed, a reader keeps the
    // bytes there.
    const std::string pipe = folder / "half.r8";
    MakePipe(pipe);
    FileHandle keeper(pipe, O_RDONLY | O_NONBLOCK, "open");
    {
        FileHandle writer(pipe, O_WRONLY | O_NONBLOCK, "open");
        ASSERT_EQ(::write(writer.Descriptor(), half.data(), half.size()), static_cast<ssize_t>(half.size()));
    }
    Run("mTexOpen", pipe);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(CurrentImage(), halfImage);
    EXPECT_EQ(form->View()->Picture().size(), QSize(256, 256));

    // A large file, mostly a hole, shrinks to 1000 bytes as it is opened:
    // the read stops at the new end, wherever it meets it.
    const std::string shrinking = Put("shrinking.r8", texture);
    const std::size_t large = std::size_t(64) << 20;
    ASSERT_EQ(::truncate(shrinking.c_str(), static_cast<off_t>(large)), 0);
    ShrinkOnOpen shrink(shrinking, 1000);
    Run("mTexOpen", shrinking);
    EXPECT_TRUE(shrink.Shrunk());
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(form->isVisible());
    const std::size_t read = CurrentImage().size() - HeaderSize;
    EXPECT_GE(read, 1000u);
    EXPECT_LE(read, large);
    Bytes expected = TestHeader();
    expected.insert(expected.end(), texture.begin(), texture.begin() + std::min(read, texture.size()));
    expected.resize(HeaderSize + read, 0);
    EXPECT_EQ(CurrentImage(), expected);
    EXPECT_FALSE(ViewEmpty());
    EXPECT_EQ(fs::file_size(shrinking), 1000u);
}

// ---- what lies at the old scratch file's name ----

struct Planted {
    const char* what;
    std::function<void(const std::string& name, const std::string& victim)> plant;
};

const Planted PlantedThings[] = {
    {"a pipe", [](const std::string& name, const std::string&) { MakePipe(name); }},
    {"a longer file", [](const std::string& name, const std::string&) { WriteFile(name, Bytes(200000, 's')); }},
    {"a link to another file",
     [](const std::string& name, const std::string& victim) { fs::create_symlink(victim, name); }},
    {"a link to a pipe",
     [](const std::string& name, const std::string& victim) {
         MakePipe(victim + ".pipe");
         fs::create_symlink(victim + ".pipe", name);
     }},
    {"a folder", [](const std::string& name, const std::string&) { fs::create_directory(name); }},
};

// Open Texture, the gallery and Quit neither follow, read, replace nor
// remove whatever bears the name "~temp.bmp" in the start folder: the
// scratch file lives elsewhere, without a name.
TEST_F(HostileTest, WhateverLiesAtTheOldScratchNameStays)
{
    const std::string victim = Put("victim", Bytes(10, 'v'));
    const std::string texture = Put("plane.0af", TestTexture(4));
    const std::string name = folder / "~temp.bmp";
    for (const Planted& planted : PlantedThings) {
        SCOPED_TRACE(planted.what);
        fs::remove_all(name);
        fs::remove_all(victim + ".pipe");
        planted.plant(name, victim);
        const Snapshot before = Take(folder.path());

        Run("mTexOpen", texture);
        EXPECT_EQ(Shown(), "");
        EXPECT_FALSE(ViewEmpty());
        Run("mAirShow", texture);
        EXPECT_EQ(Shown(), "");
        ASSERT_NE(form->Gallery(), nullptr);
        EXPECT_FALSE(form->Gallery()->Picture(0)->Picture().isNull());
        ASSERT_TRUE(Choose("mquit"));
        EXPECT_EQ(Shown(), "");
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(Changed(before, Take(folder.path())), std::vector<std::string>{});
        EXPECT_TRUE(ScratchFolderEmpty());
        Restart(folder.path());
    }
}

// When no scratch file can be made, Open Texture says so once and changes
// nothing; the gallery says once, and marks each slot it could not show.
TEST_F(HostileTest, AScratchFolderThatCannotBeUsed)
{
    ShowGoodTexture();
    const Bytes image = CurrentImage();
    const qint64 view = ViewKey();
    const std::string missing = folder / "gone";
    state.ScratchFolder = missing;
    const QString cannot = Failure(ENOENT, Described("Cannot use a scratch file in", missing, ENOENT));

    Run("mTexOpen", Put("plane.r8", TestTexture(5)));
    EXPECT_EQ(Shown(), cannot);
    EXPECT_EQ(CurrentImage(), image);
    EXPECT_EQ(ViewKey(), view);

    const std::string slot0 = Put("plane.0af", TestTexture(1));
    Put("plane.1af", TestTexture(2));
    Run("mAirShow", slot0);
    EXPECT_EQ(Shown(), cannot);
    Form3* gallery = form->Gallery();
    ASSERT_NE(gallery, nullptr);
    for (int slot = 0; slot < Form3::SlotCount; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(gallery->Picture(slot)->Picture().isNull());
        EXPECT_EQ(gallery->Caption(slot)->FullText(),
                  slot < 2 ? QStringLiteral("plane.%1af (not shown)").arg(slot) : QString());
    }
}

// A name given on the command line is read once, so that a pipe
// (/dev/stdin, say) gives its bytes to the one read there is; a bitmap
// there opens as a bitmap.
TEST_F(HostileTest, AFileNamedOnTheCommandLineIsReadOnce)
{
    Bytes bitmap = TestHeader();
    const Bytes pixels = TestTexture(8);
    bitmap.insert(bitmap.end(), pixels.begin(), pixels.end());
    for (const Bytes& bytes : {TestTexture(7), bitmap}) {
        const std::string pipe = folder / "stdin";
        fs::remove(pipe);
        MakePipe(pipe);
        FileHandle keeper(pipe, O_RDONLY | O_NONBLOCK, "open");
        ASSERT_GE(::fcntl(keeper.Descriptor(), F_SETPIPE_SZ, 1 << 20), 0) << std::strerror(errno);
        {
            FileHandle writer(pipe, O_WRONLY | O_NONBLOCK, "open");
            ASSERT_EQ(::write(writer.Descriptor(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        }
        form->OpenFile(pipe);
        EXPECT_EQ(Shown(), "");
        EXPECT_EQ(CurrentImage(), bytes == bitmap ? bitmap : TextureToBitmap(TestHeader(), bytes));
        EXPECT_FALSE(ViewEmpty());
    }
}

// A dropped file whose name is not UTF-8 comes percent-encoded in its
// address, and is opened by its own bytes.
TEST_F(HostileTest, ADroppedNameThatIsNotUtf8)
{
    const std::string name = folder / "\xff\xfe.r8";
    WriteFile(name, TestTexture(3));
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("file://%1/%FF%FE.r8").arg(QString::fromStdString(folder.path())))});
    const QPoint at = form->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &dropped);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(CurrentPath(), name);
    EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), TestTexture(3)));
}

// ---- saving into pipes ----

// Save as BMP and Save as Texture into a pipe nobody reads fail at once, into
// one whose reader never reads after the bounded wait, into a folder at
// once; the program goes on and the current image stays.
TEST_F(HostileTest, SavesThatCannotBeWritten)
{
    ShowGoodTexture();
    const Bytes image = CurrentImage();
    const std::string lonely = folder / "lonely.bmp";
    MakePipe(lonely);
    const std::string stuck = folder / "stuck.bmp";
    MakePipe(stuck);
    FileHandle reader(stuck, O_RDONLY | O_NONBLOCK, "open");
    // A small pipe, so that neither image fits in it whole.
    ASSERT_GE(::fcntl(reader.Descriptor(), F_SETPIPE_SZ, 4096), 0) << std::strerror(errno);
    const std::string aFolder = folder / "a folder";
    fs::create_directory(aFolder);

    const struct {
        std::string path;
        QString message;
    } cases[] = {
        {lonely, Failure(ENXIO, Described("Cannot write", lonely, ENXIO))},
        {stuck, Failure(ETIMEDOUT, "Cannot write \"" + stuck
                                       + "\": the other end of the pipe or device took longer than 2 seconds for "
                                         "the whole file")},
        {aFolder, Failure(EISDIR, Described("Cannot write", aFolder, EISDIR))},
    };
    for (const auto& c : cases) {
        for (const char* save : {"mBMPSave", "mTexSave"}) {
            SCOPED_TRACE(c.path + " " + save);
            const Snapshot before = Take(folder.path());
            Run(save, c.path);
            EXPECT_EQ(Shown(), c.message);
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(SavesEnabled());
            EXPECT_EQ(CurrentImage(), image);
            EXPECT_FALSE(ViewEmpty());
            EXPECT_EQ(Changed(before, Take(folder.path())), std::vector<std::string>{});
        }
    }
}

// ---- read-only and full file systems ----

// A read-only start folder changes nothing: textures show, in the main
// window and in the gallery, and Quit closes without a word.
TEST_F(HostileTest, AReadOnlyStartFolder)
{
    const std::string readOnly = folder / "read-only";
    Tmpfs mount(readOnly, "size=1m,mode=0755");
    if (!mount.skip().empty())
        GTEST_SKIP() << mount.skip();
    WriteFile(readOnly + "/header2", TestHeader());
    WriteFile(readOnly + "/plane.0af", TestTexture(6));
    WriteFile(readOnly + "/plane.1af", TestTexture(7));
    mount.MakeReadOnly();
    Restart(readOnly);
    const Snapshot before = Take(readOnly);

    Run("mTexOpen", readOnly + "/plane.0af");
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(ViewEmpty());
    EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), TestTexture(6)));

    Run("mAirShow", readOnly + "/plane.0af");
    EXPECT_EQ(Shown(), "");
    ASSERT_NE(form->Gallery(), nullptr);
    EXPECT_FALSE(form->Gallery()->Picture(1)->Picture().isNull());
    EXPECT_EQ(form->Gallery()->Caption(1)->FullText(), "plane.1af");

    ASSERT_TRUE(Choose("mquit"));
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Changed(before, Take(readOnly)), std::vector<std::string>{});
}

// A save that fills the file system fails with ENOSPC and leaves the old
// file, and nothing else, behind.
TEST_F(HostileTest, ASaveIntoAFullFileSystem)
{
    const std::string full = folder / "full";
    Tmpfs mount(full, "size=64k,mode=0755");
    if (!mount.skip().empty())
        GTEST_SKIP() << mount.skip();
    WriteFile(full + "/old.bmp", Bytes(10, 'b'));
    WriteFile(full + "/old.r8", Bytes(10, 't'));
    ShowGoodTexture();
    const Snapshot before = Take(full);
    for (const auto& [save, target] : {std::pair{"mBMPSave", full + "/old.bmp"}, std::pair{"mTexSave", full + "/old.r8"}}) {
        SCOPED_TRACE(save);
        Run(save, target);
        EXPECT_EQ(Shown(), Failure(ENOSPC, Described("Cannot write", target, ENOSPC)));
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Changed(before, Take(full)), std::vector<std::string>{});
    }
}

// A bitmap being edited on a file system that goes away (a drive pulled
// out, a share unmounted): no file in its folder tells of it, and the
// watch says that the bitmap went.
TEST(HostileFileSystem, AnEditedBitmapsFileSystemGoesAway)
{
    TempFolder folder;
    const std::string drive = folder / "drive";
    Tmpfs mount(drive, "size=64k,mode=0755");
    if (!mount.skip().empty())
        GTEST_SKIP() << mount.skip();
    const QString bitmap = QString::fromStdString(drive + "/demo.0af.bmp");
    WriteFile(bitmap.toStdString(), Bytes(10, 'b'));
    FileWatcher watcher(nullptr, std::chrono::milliseconds(50));
    QSignalSpy told(&watcher, &FileWatcher::changed);
    watcher.Watch({bitmap});
    ASSERT_NO_FATAL_FAILURE(mount.Unmount());
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.count() == 1; }, 2000));
    EXPECT_EQ(told.last().at(0).toStringList(), QStringList{bitmap});
}

// A header2 that is no texture header still starts the program, and the
// status strip says what is wrong with it and where it was found.
TEST_F(HostileTest, AHeaderTemplateThatIsNoTextureHeader)
{
    const std::string start = folder / "start";
    fs::create_directory(start);
    const struct {
        Bytes header;
        std::string problem;
    } cases[] = {
        {Counting(HeaderSize), "it is no bitmap header: it does not start with \"BM\""},
        {TestHeader(), ""},
    };
    for (const auto& c : cases) {
        WriteFile(start + "/header2", c.header);
        Restart(start);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->StatusText().toStdString(),
                  c.problem.empty() ? "" : "\"" + start + "/header2\" cannot be the header template: " + c.problem);
        EXPECT_EQ(Shown(), "");
    }
}

// ---- another user's file at the old scratch name ----

// In a world-writable sticky folder, another user's ~temp.bmp is no
// obstacle: textures show and Quit closes without a word, and the file
// stays as it was. Root plants the file, then runs this test again as
// "nobody", who starts the program in that folder.
TEST_F(HostileTest, AnotherUsersFileAtTheOldScratchNameInASharedFolder)
{
    const char* const SharedVariable = "PELVANE_TEST_SHARED_FOLDER";
    if (::geteuid() == 0) {
        const std::string shared = folder / "shared";
        fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::create_directory(shared);
        fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
        WriteFile(shared + "/header2", TestHeader());
        WriteFile(shared + "/plane.r8", TestTexture(2));
        WriteFile(shared + "/~temp.bmp", Bytes(100, 'r'));
        const Snapshot before = Take(shared);
        ::setenv(SharedVariable, shared.c_str(), 1);
        ASSERT_TRUE(RerunUnprivileged());
        ::unsetenv(SharedVariable);
        EXPECT_EQ(Changed(before, Take(shared)), std::vector<std::string>{});
        return;
    }
    const char* shared = std::getenv(SharedVariable);
    if (!shared)
        GTEST_SKIP() << "planting another user's file needs root";

    Restart(shared);
    Run("mTexOpen", std::string(shared) + "/plane.r8");
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(ViewEmpty());
    EXPECT_TRUE(SavesEnabled());
    ASSERT_TRUE(Choose("mquit"));
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ReadFile(std::string(shared) + "/~temp.bmp"), Bytes(100, 'r'));
}

}  // namespace

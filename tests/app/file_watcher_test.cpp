// The file watcher under the repaint loop: each save of a watched bitmap,
// in place or by a rename, is told once its writer is done with it, and
// nothing else is.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QFileInfo>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "app/FileWatcher.h"
#include "core/FileHandle.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

// A bitmap in a folder of its own, watched with a short quiet time.
class WatchedBitmap : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(bitmap, Counting(10));
        watcher.Watch({QString::fromStdString(bitmap)});
    }

    TempFolder folder;
    const std::string bitmap = folder / "demo.0af.bmp";
    FileWatcher watcher{nullptr, std::chrono::milliseconds(50)};
    QSignalSpy told{&watcher, &FileWatcher::changed};
};

// The watch under the loop: each save of the bitmap, in place or by a
// rename, is told once; other files coming and going beside it, such as a
// paint program's backup or the texture saved back, are no change.
TEST_F(WatchedBitmap, TellsEachChangeOfTheFileOnceAndNothingElse)
{
    const auto nothingMore = [this](int count) {
        QTest::qWait(400);
        return told.count() == count;
    };
    const struct Step {
        const char* name;
        std::function<void()> act;
        bool isChange;
    } steps[] = {
        {"saved in place", [&] { WriteFile(bitmap, Counting(11)); }, true},
        {"another file made and removed", [&] { WriteFile(folder / "backup~", Counting(3)); std::filesystem::remove(folder / "backup~"); }, false},
        {"saved by a rename", [&] { WriteFile(folder / "new", Counting(12)); std::filesystem::rename(folder / "new", bitmap); }, true},
        {"another file written in place", [&] { WriteFile(folder / "demo.0af", Counting(5)); }, false},
        {"saved in place after the rename", [&] { WriteFile(bitmap, Counting(13)); }, true},
        // Each write comes before the quiet time is over: one change, told
        // once the last is done.
        {"saved in bursts",
         [&] {
             for (int i = 1; i <= 12; ++i) {
                 WriteFile(bitmap, Counting(static_cast<std::size_t>(20 * i)));
                 QTest::qWait(10);
             }
         },
         true},
        {"removed", [&] { std::filesystem::remove(bitmap); }, true},
    };
    int count = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        if (step.isChange) {
            ++count;
            ASSERT_TRUE(QTest::qWaitFor([&] { return told.count() == count; }));
            EXPECT_EQ(told.last().at(0).toStringList(), QStringList{QString::fromStdString(bitmap)});
        }
        EXPECT_TRUE(nothingMore(count)) << "told " << told.count() << " times";
    }
}

// A file added to the watch (a second edit started) while a change of
// another is waiting out its quiet time: that change is told all the same.
TEST(FileWatcher, AChangeNotYetToldOutlivesANewListOfFiles)
{
    TempFolder folder;
    const QString first = QString::fromStdString(folder / "c182.8af.bmp");
    const QString second = QString::fromStdString(folder / "c182.3af.bmp");
    WriteFile(first.toStdString(), Counting(10));
    FileWatcher watcher(nullptr, std::chrono::milliseconds(300));
    QSignalSpy told(&watcher, &FileWatcher::changed);
    watcher.Watch({first});
    WriteFile(first.toStdString(), Counting(11));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(first).size() == 11; }, 50));
    QTest::qWait(50);  // noticed, not yet told
    watcher.Watch({first, second});
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.count() == 1; }, 2000));
    EXPECT_EQ(told.last().at(0).toStringList(), QStringList{first});
}

// A paint program that writes its save in bursts, pausing longer than the
// quiet time while it keeps the file open: the save is told once, when the
// file is closed, and never half-written. So is one that removes the file,
// makes it anew and writes it later.
TEST_F(WatchedBitmap, ASaveIsToldOnceItsWriterClosesTheFile)
{
    std::vector<Bytes> seen;
    QObject::connect(&watcher, &FileWatcher::changedFiles,
                     [&](const std::vector<std::string>& files) {
                         seen.push_back(Exists(files.at(0)) ? ReadFile(files.at(0)) : Bytes{});
                     });
    const struct {
        const char* name;
        int flags;
        bool removeFirst;
    } saves[] = {
        {"written in place in two bursts", O_WRONLY, false},
        {"removed, made anew, written later", O_WRONLY | O_CREAT | O_EXCL, true},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        const Bytes bytes = Counting(100, static_cast<unsigned char>(seen.size() + 1));
        const qsizetype before = told.count();
        if (save.removeFirst)
            std::filesystem::remove(bitmap);
        FileHandle file(bitmap, save.flags | O_CLOEXEC, "Cannot write", 0644);
        QTest::qWait(200);
        ASSERT_EQ(::write(file.Descriptor(), bytes.data(), 50), 50);
        QTest::qWait(200);
        ASSERT_EQ(::write(file.Descriptor(), bytes.data() + 50, 50), 50);
        QTest::qWait(200);
        EXPECT_EQ(told.count(), before) << "told while its writer still had it open";
        file.Close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return told.count() == before + 1; }, 2000));
        QTest::qWait(200);
        EXPECT_EQ(told.count(), before + 1);
        EXPECT_EQ(seen.back(), bytes);
    }

    // A finished file linked in under the name, which no writer closes
    // under it, is told after the quiet time alone.
    const std::string finished = folder / "finished";
    WriteFile(finished, Counting(100, 9));
    std::filesystem::remove(bitmap);
    QTest::qWait(200);
    const qsizetype before = told.count();
    std::filesystem::create_hard_link(finished, bitmap);
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.count() == before + 1; }, 500));
    EXPECT_EQ(seen.back(), Counting(100, 9));
}

// Bitmaps in one folder reached by two names (one through a symbolic link
// to it), as when two textures were opened by different paths: each
// one's saves are told by the name it is watched by.
TEST(FileWatcher, OneFolderUnderTwoNames)
{
    TempFolder folder, links;
    const std::string other = links / "other name";
    std::filesystem::create_directory_symlink(folder.path(), other);
    const QString first = QString::fromStdString(folder / "c182.8af.bmp");
    const QString second = QString::fromStdString(other + "/c182.3af.bmp");
    WriteFile(first.toStdString(), Counting(10));
    WriteFile(second.toStdString(), Counting(10));
    FileWatcher watcher(nullptr, std::chrono::milliseconds(50));
    QSignalSpy told(&watcher, &FileWatcher::changed);
    watcher.Watch({first, second});
    for (const QString& saved : {first, second}) {
        SCOPED_TRACE(saved.toStdString());
        const qsizetype before = told.count();
        WriteFile(saved.toStdString(), Counting(static_cast<std::size_t>(11 + before)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return told.count() == before + 1; }, 2000));
        EXPECT_EQ(told.last().at(0).toStringList(), QStringList{saved});
    }
    // One name given up leaves the other watched, also for a save that
    // came just before.
    WriteFile(first.toStdString(), Counting(20));
    watcher.Watch({first});
    EXPECT_TRUE(QTest::qWaitFor([&] { return told.count() == 3; }, 2000));
}

// Another program busy in the bitmap's folder, writing its own files far
// more often than the quiet time, does not put the save back off: only the
// bitmap's own changes start the quiet time again.
TEST(FileWatcher, AFolderBusyWithOtherFilesDoesNotPutTheChangeOff)
{
    TempFolder folder;
    const std::string bitmap = folder / "demo.0af.bmp";
    WriteFile(bitmap, Counting(10));
    FileWatcher watcher(nullptr, std::chrono::milliseconds(100));
    QSignalSpy told(&watcher, &FileWatcher::changed);
    watcher.Watch({QString::fromStdString(bitmap)});
    QTimer busy;
    int writes = 0;
    QObject::connect(&busy, &QTimer::timeout, [&] {
        WriteFile(folder / ("other" + std::to_string(++writes)), Counting(10));
        std::filesystem::remove(folder / ("other" + std::to_string(writes - 1)));
    });
    busy.start(20);
    WriteFile(bitmap, Counting(11));
    // Told while the other program is still at it, long before it stops.
    EXPECT_TRUE(QTest::qWaitFor([&] { return told.count() == 1; }, 1500));
    EXPECT_GT(writes, 0);
    busy.stop();
}

}  // namespace

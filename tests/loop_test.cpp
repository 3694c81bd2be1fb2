// The repaint loop through the real window: Edit in Paint Program with a
// stand-in paint program, the names the save dialogs propose, what is
// remembered between runs, and the keyboard shortcuts.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

#include "BitmapWriter.h"
#include "GuiTestSupport.h"
#include "about/Form2.h"
#include "core/Conversions.h"
#include "core/OwnFiles.h"
#include "gallery/Form3.h"
#include "widgets/FileWatcher.h"
#include "widgets/MatchProgressBox.h"
#include "picture/ColourMatch.h"
#include "widgets/PictureBox.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

class LoopTest : public WindowTest {
protected:
    void Open(const char* action, const std::string& path)
    {
        prompter.Answer({path});
        ASSERT_TRUE(Choose(action));
    }
    // The paint-program command that sets byte `offset` of the bitmap to
    // `value`, saving in the way `mode` says (see paint_program.sh).
    static QString Painter(const char* mode, std::size_t offset, int value)
    {
        return QStringLiteral("bash %1 %2 %3 %4").arg(PELVANE_PAINT_PROGRAM, mode).arg(offset).arg(value);
    }
    // Opens the texture and edits it with a paint program that does
    // nothing: the test paints the bitmap itself.
    void EditWithoutPaintProgram(const std::string& texture)
    {
        Open("mTexOpen", texture);
        preferences.SetPaintProgram(QStringLiteral("true"));
        ASSERT_TRUE(Choose("mEdit"));
    }
    bool WaitForStatus(const QString& text)
    {
        return QTest::qWaitFor([&] { return form->StatusText() == text; });
    }
    // The 24-bit bitmap of a picture in one of the template's colours, as a
    // paint program saves a repainted texture.
    // A 24-bit picture of one colour, a shade off the template's entry:
    // Save as Texture asks, and Match colours gives that entry.
    static Bytes TrueColour(unsigned char paletteEntry)
    {
        const Bytes header = TestHeader();
        const std::size_t at = 54 + 4 * std::size_t(paletteEntry);  // blue, green, red
        const Colour shade{header[at + 2], header[at + 1], static_cast<unsigned char>(header[at] ^ 1)};
        return TrueColourBitmap(ColourPicture(256, std::vector<Colour>(256, shade)));
    }
};

// The whole loop with a stand-in paint program saving in each way: the
// texture ends up holding exactly the changed pixel, and the view shows it.
TEST_F(LoopTest, EachWayOfSavingUpdatesTheTextureAndTheView)
{
    const std::string texture = Put("demo.0af", TestTexture());
    Open("mTexOpen", texture);
    struct Case {
        const char* mode;
        std::size_t pixel;  // the texture byte the paint program changes
        int value, saved;   // what it writes, and what the texture ends up holding
    };
    const Case cases[] = {
        {"in-place", 0, 200, 200},
        {"rename", 300, 201, 201},
        {"twice", 65535, 100, 101},
    };
    Bytes expected = TestTexture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        preferences.SetPaintProgram(Painter(c.mode, 1078 + c.pixel, c.value));
        ASSERT_TRUE(Choose("mEdit"));
        expected[c.pixel] = static_cast<unsigned char>(c.saved);
        // However far apart the saves of "twice" fall, the last one is what stays.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return form->StatusText() == "demo.0af updated from demo.0af.bmp" && ReadFile(texture) == expected;
        })) << form->StatusText().toStdString();
        EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), expected));
        const QImage& view = form->View()->Picture();
        EXPECT_EQ(view.pixelIndex(static_cast<int>(c.pixel % 256), 255 - static_cast<int>(c.pixel / 256)), c.saved);
    }
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_FALSE(Exists(texture + ".bmp.saving~"));
}

// The watch under the loop: each save of the bitmap, in place or by a
// rename, is told once; other files coming and going beside it, such as a
// paint program's backup or the texture saved back, are no change.
TEST(FileWatcher, TellsEachChangeOfTheFileOnceAndNothingElse)
{
    TempFolder folder;
    const std::string bitmap = folder / "demo.0af.bmp";
    WriteFile(bitmap, Counting(10));
    FileWatcher watcher(nullptr, std::chrono::milliseconds(50));
    QSignalSpy told(&watcher, &FileWatcher::changed);
    watcher.Watch({QString::fromStdString(bitmap)});
    const auto nothingMore = [&told](int count) {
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

// A paint program that saves in other colours: the question is asked, a
// Cancel leaves the texture as it was and says so, and the answer given is
// kept for the rest of the edit.
TEST_F(LoopTest, TheQuestionIsAskedOnceAndACancelLosesNothing)
{
    const std::string texture = Put("demo.0af", TestTexture());
    const std::string bitmap = texture + ".bmp";
    EditWithoutPaintProgram(texture);
    EXPECT_EQ(ReadFile(bitmap), TextureToBitmap(TestHeader(), TestTexture()));
    EXPECT_EQ(form->StatusText().toStdString(), "Editing " + bitmap);

    prompter.textureAnswers = {TextureAnswer::Cancel};
    WriteFile(bitmap, TrueColour(5));
    ASSERT_TRUE(WaitForStatus("demo.0af was not updated from demo.0af.bmp"));
    EXPECT_EQ(ReadFile(texture), TestTexture());
    ASSERT_EQ(prompter.textureQuestions.size(), 1u);
    EXPECT_EQ(prompter.textureQuestions[0].question.answers,
              (std::vector<TextureAnswer>{TextureAnswer::MatchColours, TextureAnswer::MatchAndDither,
                                          TextureAnswer::Cancel}));
    // The view shows what was painted, ready for Save as Texture.
    EXPECT_EQ(CurrentImage(), TrueColour(5));

    prompter.textureAnswers = {TextureAnswer::MatchColours};
    WriteFile(bitmap, TrueColour(6));
    const QString changedAll = QStringLiteral(
        "demo.0af updated from demo.0af.bmp. 65,536 of its 65,536 pixels had colours that the header template's "
        "palette lacks; each took the nearest colour the palette has.");
    ASSERT_TRUE(WaitForStatus(changedAll));
    EXPECT_EQ(ReadFile(texture), Bytes(65536, 6));
    // The view shows the texture as saved, in the template's colours, not
    // what was painted.
    EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), Bytes(65536, 6)));
    EXPECT_EQ(prompter.textureQuestions.size(), 2u);

    WriteFile(bitmap, TrueColour(7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(texture) == Bytes(65536, 7); }));
    EXPECT_EQ(prompter.textureQuestions.size(), 2u) << "the answer is kept for the rest of the edit";
    EXPECT_TRUE(prompter.messages.empty());
}

// A bitmap already beside the texture that shows another picture, such as
// a repaint not yet put back, is not written over unasked; Enter keeps it
// and starts nothing. One that gives the texture as it is, as an earlier
// edit leaves it, is replaced without a question.
TEST_F(LoopTest, ABitmapAlreadyBesideTheTextureIsNotLostUnasked)
{
    const std::string texture = Put("demo.0af", TestTexture());
    const std::string bitmap = texture + ".bmp";
    const Bytes fresh = TextureToBitmap(TestHeader(), TestTexture());
    const Bytes repaint = TextureToBitmap(TestHeader(), TestTexture(9));
    const Bytes sameInOtherWords = With32(fresh, 46, 0);  // "colours used" 0: all 256
    struct Case {
        const char* name;
        Bytes there;
        QString answer;  // none when no question is asked
        std::optional<unsigned char> editedFrom;  // the first number of the texture edited, or none
    };
    const Case cases[] = {
        {"a repaint, Enter", repaint, PressEnter, std::nullopt},
        {"a repaint, edited as it is", repaint, "Edit It As It Is", 9},
        {"a repaint, replaced", repaint, "Replace It", 0},
        {"the texture's own picture, written otherwise", sameInOtherWords, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(texture, TestTexture());
        WriteFile(bitmap, c.there);
        Open("mTexOpen", texture);
        preferences.SetPaintProgram(Painter("in-place", 1078 + 1, 200));
        if (!c.answer.isEmpty())
            prompter.buttonAnswers = {c.answer};
        ASSERT_TRUE(Choose("mEdit"));
        if (c.answer.isEmpty()) {
            EXPECT_TRUE(prompter.questions.empty());
        } else {
            ASSERT_EQ(prompter.questions.size(), 1u);
            EXPECT_EQ(prompter.questions[0].text,
                      "demo.0af.bmp is already there and shows another picture\nthan demo.0af: perhaps a repaint "
                      "not yet saved as the texture.\n\nReplacing it loses that picture.");
            EXPECT_EQ(prompter.questions[0].title, "Edit in Paint Program");
            EXPECT_EQ(prompter.questions[0].buttons, (QStringList{"Edit It As It Is", "Replace It", "Cancel"}));
            EXPECT_EQ(prompter.questions[0].defaultButton, 2);
        }
        prompter.questions.clear();
        if (c.editedFrom) {
            Bytes expected = TestTexture(*c.editedFrom);
            expected[1] = 200;
            ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(texture) == expected; }))
                << form->StatusText().toStdString();
            EXPECT_TRUE(WaitForStatus("demo.0af updated from demo.0af.bmp"));
        } else {
            QTest::qWait(500);  // time enough for a paint program and the watch
            EXPECT_EQ(ReadFile(bitmap), c.there);
            EXPECT_EQ(ReadFile(texture), TestTexture());
            EXPECT_EQ(form->StatusText().toStdString(), texture);
        }
    }
    EXPECT_TRUE(prompter.messages.empty());
}

// The paint program saves again while the question waits for an answer:
// no second question is stacked on the first, and the later save is taken
// back once the first is answered.
TEST_F(LoopTest, ASaveWhileTheQuestionWaitsIsTakenBackAfterIt)
{
    const std::string texture = Put("demo.0af", TestTexture());
    const std::string bitmap = texture + ".bmp";
    EditWithoutPaintProgram(texture);
    prompter.textureAnswers = {TextureAnswer::MatchColours};
    prompter.whileAsking = [&] {
        WriteFile(bitmap, TrueColour(8));
        QTest::qWait(1000);
    };
    WriteFile(bitmap, TrueColour(7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(texture) == Bytes(65536, 8); }));
    EXPECT_EQ(prompter.textureQuestions.size(), 1u);
    EXPECT_TRUE(form->StatusText().startsWith("demo.0af updated from demo.0af.bmp. 65,536 of its"));
}

// A save back that fails (the disk full) leaves the texture as it was and
// says so; the next save of the paint program goes through.
TEST_F(LoopTest, ASaveBackThatFailsLeavesTheTexture)
{
    const std::string texture = Put("demo.0af", TestTexture());
    const std::string bitmap = texture + ".bmp";
    EditWithoutPaintProgram(texture);
    Bytes painted = TextureToBitmap(TestHeader(), TestTexture(9));
    WriteFile(bitmap, painted);
    // The disk is full for the history's copy too: the user is asked, and
    // says to save without it.
    prompter.buttonAnswers = {"Yes"};
    const FailureCode failure = FailureWithFilesLimitedTo(1000, [&] {
        if (!WaitForStatus("demo.0af was not updated from demo.0af.bmp"))
            return;
        throw FailureCode(0, "waited");
    });
    EXPECT_EQ(failure.Description, "waited") << form->StatusText().toStdString();
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(prompter.questions[0].title, "Save without keeping a copy?");
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].text.startsWith(QStringLiteral("Error %1: ").arg(EFBIG)))
        << prompter.messages[0].text.toStdString();
    EXPECT_EQ(prompter.messages[0].title, "I/O Error");
    EXPECT_EQ(ReadFile(texture), TestTexture());
    prompter.messages.clear();

    painted[1078] = 42;
    WriteFile(bitmap, painted);
    ASSERT_TRUE(WaitForStatus("demo.0af updated from demo.0af.bmp"));
    Bytes expected = TestTexture(9);
    expected[0] = 42;
    EXPECT_EQ(ReadFile(texture), expected);
}

// A texture whose bitmap's name is taken by a folder is edited through
// the user's cache folder, and the status strip says where and why.
TEST_F(LoopTest, AFolderThatCannotTakeTheBitmapUsesTheCacheFolder)
{
    const std::string texture = Put("demo.0af", TestTexture());
    std::filesystem::create_directory(texture + ".bmp");  // takes the bitmap's name
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(config / "cache"));
    Open("mTexOpen", texture);
    preferences.SetPaintProgram(QStringLiteral("true"));
    ASSERT_TRUE(Choose("mEdit"));
    qunsetenv("XDG_CACHE_HOME");
    const std::string bitmap = config / "cache/pelvane/demo.0af.bmp";
    // What blocks the name is said, not blamed on the folder.
    EXPECT_EQ(form->StatusText().toStdString(), "Editing " + bitmap + " (demo.0af.bmp beside its texture is a folder)");
    ASSERT_EQ(ReadFile(bitmap), TextureToBitmap(TestHeader(), TestTexture()));

    WriteFile(bitmap, TextureToBitmap(TestHeader(), TestTexture(3)));
    ASSERT_TRUE(WaitForStatus("demo.0af updated from demo.0af.bmp"));
    EXPECT_EQ(ReadFile(texture), TestTexture(3));
}

// What lies at the bitmap's name beside the texture when it is not the
// user's own regular file (in a shared folder, another user may put it
// there) is neither written nor read: the edit goes to the cache folder,
// and the status strip says what was found. Another user's picture there
// is named as his in the question, and at most copied.
TEST_F(LoopTest, OnlyTheUsersOwnFileBesideTheTextureIsEdited)
{
    const std::string texture = Put("demo.0af", TestTexture());
    const std::string bitmap = texture + ".bmp";
    const std::string cached = config / "cache/pelvane/demo.0af.bmp";
    const Bytes fresh = TextureToBitmap(TestHeader(), TestTexture());
    const Bytes theirs = TextureToBitmap(TestHeader(), TestTexture(9));
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(config / "cache"));
    const auto editingInCache = [&](const std::string& found) {
        return QString::fromStdString("Editing " + cached + " (demo.0af.bmp beside its texture is " + found + ")");
    };

    // Someone reads the pipe, waiting for the picture of the texture.
    ASSERT_EQ(::mkfifo(bitmap.c_str(), 0666), 0);
    const int reader = ::open(bitmap.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EditWithoutPaintProgram(texture);
    char byte;
    EXPECT_EQ(::read(reader, &byte, 1), 0) << "nothing was written into the pipe";
    ::close(reader);
    EXPECT_EQ(form->StatusText(), editingInCache("a named pipe"));
    EXPECT_EQ(ReadFile(cached), fresh);
    std::filesystem::remove(bitmap);
    std::filesystem::remove(cached);

    if (::geteuid() != 0) {
        qunsetenv("XDG_CACHE_HOME");
        GTEST_SKIP() << "another user's file needs root to plant";
    }
    const std::string owner = "user " + UserName(65534) + "'s file";
    const auto plantTheirs = [&](const Bytes& bytes) {
        std::filesystem::remove(bitmap);
        WriteFile(bitmap, bytes);
        ASSERT_EQ(::chown(bitmap.c_str(), 65534, 65534), 0);
    };
    struct Case {
        QString answer;
        std::optional<Bytes> cached;  // what the edit starts from; nothing when none starts
    };
    const Case cases[] = {{PressEnter, std::nullopt}, {"Edit It As It Is", theirs}, {"Replace It", fresh}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        plantTheirs(theirs);
        std::filesystem::remove(cached);
        prompter.buttonAnswers = {c.answer};
        Open("mTexOpen", texture);
        ASSERT_TRUE(Choose("mEdit"));
        ASSERT_EQ(prompter.questions.size(), 1u);
        EXPECT_EQ(prompter.questions[0].text,
                  QString::fromStdString("demo.0af.bmp is already there beside demo.0af, and it is " + owner
                                         + ":\nit shows another picture than demo.0af.\n\nEither way the edit is a "
                                           "copy in your cache folder,\nand that file stays as it is."));
        EXPECT_EQ(prompter.questions[0].defaultButton, 2);
        prompter.questions.clear();
        EXPECT_EQ(ReadFile(bitmap), theirs);
        if (!c.cached) {
            EXPECT_FALSE(Exists(cached));
            continue;
        }
        EXPECT_EQ(ReadFile(cached), *c.cached);
        EXPECT_EQ(form->StatusText(), editingInCache(owner));
    }
    // His later saves there are not the user's repaint.
    plantTheirs(TextureToBitmap(TestHeader(), TestTexture(4)));
    QTest::qWait(600);
    EXPECT_EQ(ReadFile(texture), TestTexture());
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_TRUE(prompter.messages.empty());
}

// The user's bitmap replaced during the edit by another user's file (the
// user deleted it, or a paint program renamed it away, and he put his
// own there) is not taken back: the texture keeps its bytes, one box says
// why, and his later rewrites only reach the status strip. A bitmap that
// has gone is said in the status strip alone. The user's own save after
// that is taken back as usual.
TEST_F(LoopTest, OnlyTheUsersOwnBitmapIsTakenBack)
{
    const std::string texture = Put("demo.0af", TestTexture());
    const std::string bitmap = texture + ".bmp";
    EditWithoutPaintProgram(texture);

    std::filesystem::remove(bitmap);
    ASSERT_TRUE(WaitForStatus(QString::fromStdString("demo.0af was not updated: Cannot read \"" + bitmap
                                                     + "\": " + std::strerror(ENOENT))))
        << form->StatusText().toStdString();
    EXPECT_TRUE(prompter.messages.empty()) << "a bitmap that has gone raises no box";

    if (::geteuid() == 0) {
        const std::string notYours =
            "Cannot read \"" + bitmap + "\": it is user " + UserName(65534) + "'s file, not yours";
        for (unsigned char first : {4, 5}) {
            WriteFile(bitmap, TextureToBitmap(TestHeader(), TestTexture(first)));
            ASSERT_EQ(::chown(bitmap.c_str(), 65534, 65534), 0);
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return first == 4 ? !prompter.messages.empty()
                                  : form->StatusText().toStdString() == "demo.0af was not updated: " + notYours;
            })) << form->StatusText().toStdString();
            QTest::qWait(300);
            std::filesystem::remove(bitmap);
        }
        ASSERT_EQ(prompter.messages.size(), 1u) << "one box, not one at each of his saves";
        EXPECT_EQ(prompter.messages[0].text, QString::fromStdString("Error 1: " + notYours));
        EXPECT_EQ(ReadFile(texture), TestTexture());
    }

    WriteFile(bitmap, TextureToBitmap(TestHeader(), TestTexture(6)));
    ASSERT_TRUE(WaitForStatus("demo.0af updated from demo.0af.bmp"));
    EXPECT_EQ(ReadFile(texture), TestTexture(6));
}

// A texture whose name is not UTF-8, or begins with '-': the paint
// program is given the bitmap's real name, and its saves are seen and
// taken back.
TEST_F(LoopTest, NamesKeepTheirBytesThroughTheLoop)
{
    for (const char* name : {"bad\xff\xfe.0af", "-n.0af"}) {
        SCOPED_TRACE(name);
        const std::string texture = Put(name, TestTexture());
        form->OpenFile(texture);  // a file dialog gives names as text, which would not keep them
        preferences.SetPaintProgram(Painter("rename", 1078 + 3, 123));
        ASSERT_TRUE(Choose("mEdit"));
        Bytes expected = TestTexture();
        expected[3] = 123;
        EXPECT_TRUE(QTest::qWaitFor([&] { return ReadFile(texture) == expected; })) << form->StatusText().toStdString();
        EXPECT_TRUE(prompter.messages.empty());
        std::filesystem::remove(texture + ".bmp");
    }
}

// A texture in a folder the user may not write: one message at Ctrl+E
// says that its saves cannot be put back, and each save after that only
// reaches the status strip. (As root any folder may be written, so the
// test runs again as nobody.)
TEST_F(LoopTest, ATextureFolderThatCannotBeWrittenIsSaidOnce)
{
    if (RerunUnprivileged())
        return;
    std::filesystem::create_directory(folder / "locked");
    const std::string texture = folder / "locked/demo.0af";
    WriteFile(texture, TestTexture());
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(config / "cache"));
    EditWithoutPaintProgram(texture);
    qunsetenv("XDG_CACHE_HOME");
    const std::string cached = config / "cache/pelvane/demo.0af.bmp";
    EXPECT_EQ(form->StatusText().toStdString(),
              "Editing " + cached + " (its texture's folder cannot be written: " + std::strerror(EACCES) + ")");
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text.toStdString(),
              "The folder of demo.0af cannot be written (" + std::string(std::strerror(EACCES))
                  + "), so the paint program's saves cannot be put back as demo.0af. The view shows each of them: "
                    "save it elsewhere with Save as Texture.");
    prompter.messages.clear();
    for (unsigned char first : {3, 4}) {
        const Bytes painted = TextureToBitmap(TestHeader(), TestTexture(first));
        WriteFile(cached, painted);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return form->StatusText().startsWith("demo.0af was not updated") && CurrentImage() == painted;
        })) << form->StatusText().toStdString();
    }
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(ReadFile(texture), TestTexture());
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_all);
}

// A long colour match in a window shows a progress box, whose Cancel
// stops the match.
TEST_F(LoopTest, ALongMatchCanBeCancelledInItsProgressBox)
{
    QImage painted(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            painted.setPixel(x, y, qRgb(x, y, (x * 7 + y) % 256));
    QList<QRgb> palette;
    for (int i = 0; i < 256; ++i)
        palette << qRgb(i, i, i);
    MatchProgressBox box(form.get(), std::chrono::milliseconds(0));
    QTimer canceller;
    bool seen = false;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        if (auto* shown = form->findChild<QProgressDialog*>(QStringLiteral("MatchProgress")); shown && shown->isVisible()) {
            seen = true;
            shown->cancel();
        }
    });
    canceller.start(0);
    EXPECT_THROW(MatchPicture(painted, palette, Dithering::None, SearchOnAllCoresFrom, box.Progress()), MatchCancelled);
    EXPECT_TRUE(seen);
}

// A picture opened as itself is edited where it lies, and reloaded.
TEST_F(LoopTest, ABitmapIsEditedAsItself)
{
    const std::string bitmap = Put("painted.bmp", TextureToBitmap(TestHeader(), TestTexture()));
    Open("mBMPopen", bitmap);
    preferences.SetPaintProgram(Painter("rename", 1078, 77));
    ASSERT_TRUE(Choose("mEdit"));
    ASSERT_TRUE(WaitForStatus("painted.bmp reloaded"));
    EXPECT_EQ(form->View()->Picture().pixelIndex(0, 255), 77);
    EXPECT_EQ(CurrentImage(), ReadFile(bitmap));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2) << "no other file was made";
}

TEST_F(LoopTest, APaintProgramThatCannotStartSaysSo)
{
    Open("mTexOpen", Put("demo.0af", TestTexture()));
    preferences.SetPaintProgram(QString::fromStdString(folder / "no-such-program"));
    ASSERT_TRUE(Choose("mEdit"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title, "Edit in Paint Program");
    EXPECT_EQ(prompter.messages[0].text,
              QString::fromStdString("The paint program could not be started. Open " + folder / "demo.0af.bmp")
                  + QString::fromUtf8(" in it yourself, or choose another in Tools, Preferences…"));
}

TEST_F(LoopTest, PreferencesKeepThePaintProgram)
{
    prompter.textAnswers = {QStringLiteral("  gimp -n  "), std::nullopt};
    ASSERT_TRUE(Choose("mPrefs"));
    EXPECT_EQ(preferences.PaintProgram(), "gimp -n");
    ASSERT_TRUE(Choose("mPrefs"));  // cancelled
    EXPECT_EQ(preferences.PaintProgram(), "gimp -n");
    ASSERT_EQ(prompter.textQuestions.size(), 2u);
    EXPECT_EQ(prompter.textQuestions[0].title, "Preferences");
    EXPECT_EQ(prompter.textQuestions[0].text, "");
    EXPECT_EQ(prompter.textQuestions[1].text, "gimp -n");
}

// What the save dialogs propose for each kind of file opened: never the
// opened picture's own name for a texture.
TEST_F(LoopTest, SaveDialogsProposeNamesFromTheFileOpened)
{
    struct Case {
        const char* open;  // the menu item
        const char* name;
        Bytes bytes;
        const char* bitmap;   // Save as BMP's proposal
        const char* texture;  // Save as Texture's
    };
    const Bytes bitmap = TextureToBitmap(TestHeader(), TestTexture());
    const Case cases[] = {
        {"mTexOpen", "demo.0af", TestTexture(), "demo.0af.bmp", "demo.0af"},
        {"mTexOpen", "demo.r8", TestTexture(), "demo.r8.bmp", "demo.r8"},
        {"mBMPopen", "demo.0af.bmp", bitmap, "demo.0af.bmp.bmp", "demo.0af"},
        {"mBMPopen", "Painted.BMP", bitmap, "Painted.BMP.bmp", "Painted.r8"},
        {"mTexOpen", "refused.0af", bitmap, "refused.0af.bmp", "refused.r8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.open, Put(c.name, c.bytes));
        prompter.messages.clear();
        prompter.Answer({"", ""});
        Choose("mBMPSave");
        Choose("mTexSave");
        ASSERT_GE(prompter.requests.size(), 2u);
        EXPECT_EQ(prompter.requests.rbegin()[1].fileName, c.bitmap);
        EXPECT_EQ(prompter.requests.rbegin()[0].fileName, c.texture);
    }
}

// Each dialog starts in the folder it last used, in the next run too, and
// Open Recent lists the files opened last, dropping one that has gone.
TEST_F(LoopTest, FoldersAndRecentFilesAreRememberedBetweenRuns)
{
    std::filesystem::create_directory(folder / "in");
    std::filesystem::create_directory(folder / "out");
    const std::string first = Put("in/first.r8", TestTexture(1));
    const std::string second = Put("in/second.0af", TestTexture(2));
    Open("mTexOpen", first);
    Open("mTexOpen", second);
    prompter.Answer({folder / "out/second.bmp"});
    Choose("mBMPSave");

    Restart();
    prompter.requests.clear();
    prompter.Answer({""});
    Choose("mTexOpen");
    Open("mBMPopen", folder / "out/second.bmp");
    prompter.Answer({""});
    Choose("mTexSave");
    ASSERT_EQ(prompter.requests.size(), 3u);
    EXPECT_EQ(prompter.requests[0].folder.toStdString(), folder / "in");
    EXPECT_EQ(prompter.requests[2].folder.toStdString(), folder / "out");

    Restart();
    const auto recent = [this] {
        QMenu* menu = form->findChild<QMenu*>("mRecentFiles");
        emit menu->aboutToShow();
        QStringList items;
        for (QAction* action : menu->actions())
            items << action->text();
        return items;
    };
    const QString out = QString::fromStdString(folder / "out/second.bmp");
    EXPECT_EQ(recent(), (QStringList{"&1 " + out, QString::fromStdString("&2 " + second),
                                     QString::fromStdString("&3 " + first)}));

    std::filesystem::remove(second);
    form->findChild<QAction*>("mRecent2")->trigger();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, QString::fromStdString(second + " is no longer there; it was taken off the list."));
    EXPECT_EQ(prompter.messages[0].title, "Open Recent");
    prompter.messages.clear();
    EXPECT_EQ(recent(), (QStringList{"&1 " + out, QString::fromStdString("&2 " + first)}));

    form->findChild<QAction*>("mRecent2")->trigger();
    EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), TestTexture(1)));
    EXPECT_EQ(recent().front().toStdString(), "&1 " + first);
    EXPECT_TRUE(prompter.messages.empty());
}

// A file whose name is not UTF-8 is kept in Open Recent by its own bytes,
// and opens from there.
TEST_F(LoopTest, RecentFilesKeepNamesThatAreNotUtf8)
{
    const std::string odd = Put("bad\xff.0af", TestTexture(7));
    const std::string plain = Put("plain.0af", TestTexture(1));
    form->OpenFile(odd);
    form->OpenFile(plain);
    Restart();
    form->findChild<QMenu*>("mRecentFiles")->aboutToShow();
    form->findChild<QAction*>("mRecent2")->trigger();
    EXPECT_TRUE(prompter.messages.empty()) << prompter.messages[0].text.toStdString();
    EXPECT_EQ(CurrentPath(), odd);
    EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), TestTexture(7)));
}

// The settings file lies in the user's config folder, where the freedesktop
// rules put it.
TEST(PreferencesFile, IsPelvaneIniInTheUsersConfigFolder)
{
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    TempFolder config;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path()));
    const QString file = PreferencesFile();
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", old);
    else
        qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(file.toStdString(), config / "pelvane/pelvane.ini");
}

// A settings file that is no regular file, or far too large for one, is
// neither read nor written: it cannot hang the program or fill its
// memory, what is kept lasts for the run, and Problem says why once.
TEST(PreferencesFile, OnlyARegularFileOfAtMostOneMebibyteIsRead)
{
    TempFolder folder;
    const std::string pipe = folder / "pipe.ini";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string large = folder / "large.ini";
    WriteFile(large, Bytes{'[', 'r', 'e', 'c', 'e', 'n', 't', ']', '\n', 'f', 'i', 'l', 'e', 's', '=', '/', 'x', '\n'});
    std::filesystem::resize_file(large, (std::uint64_t(3) << 30));  // sparse, as a hostile file would be
    const std::string small = folder / "small.ini";
    WriteFile(small, Bytes{'[', 'r', 'e', 'c', 'e', 'n', 't', ']', '\n', 'f', 'i', 'l', 'e', 's', '=', '/', 'x', '\n'});
    struct Case {
        std::string path;
        std::string problem;
        QStringList recent;
    };
    const Case cases[] = {
        {pipe, "it is a named pipe, not a regular file", {}},
        {folder.path(), "it is a folder, not a regular file", {}},
        {large, "it is larger than 1 MiB, far more than any settings file holds", {}},
        {small, "", {"/x"}},
        {folder / "missing.ini", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Preferences preferences(QString::fromStdString(c.path));
        EXPECT_EQ(preferences.File().Problem().toStdString(),
                  c.problem.empty() ? "" : "The settings file " + c.path + " is ignored: " + c.problem + ".");
        EXPECT_EQ(preferences.RecentFiles(), c.recent);
        preferences.SetPaintProgram(QStringLiteral("gimp"));
        EXPECT_EQ(preferences.PaintProgram(), "gimp");
    }
    struct stat st {};
    ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is left as it is";
    EXPECT_EQ(std::filesystem::file_size(large), std::uint64_t(3) << 30);
}

// The window says once, in its status strip, that its settings file is
// ignored, and starts all the same.
TEST_F(LoopTest, TheWindowSaysItsSettingsFileIsIgnored)
{
    const std::string pipe = config / "pipe.ini";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Preferences ignored(QString::fromStdString(pipe));
    form = std::make_unique<Form1>(state, prompter, ignored);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(form->StatusText().toStdString(),
              "The settings file " + pipe + " is ignored: it is a named pipe, not a regular file.");
    form.reset();
}

TEST_F(LoopTest, RecentFilesKeepTheLastTen)
{
    for (int i = 0; i < 12; ++i)
        preferences.AddRecentFile(QStringLiteral("/f%1").arg(i));
    preferences.AddRecentFile(QStringLiteral("/f5"));
    EXPECT_EQ(preferences.RecentFiles(),
              (QStringList{"/f5", "/f11", "/f10", "/f9", "/f8", "/f7", "/f6", "/f4", "/f3", "/f2"}));

    // A file opened by a name relative to the current folder is kept by its
    // whole path, so that it opens from anywhere.
    Put("relative.r8", TestTexture());
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    form->OpenFile("relative.r8");
    std::filesystem::current_path(here);
    EXPECT_EQ(preferences.RecentFiles().front().toStdString(), folder / "relative.r8");
}

// Every shortcut through a real key press on the window.
TEST_F(LoopTest, ShortcutsRunTheirCommands)
{
    // Keys go to the active window. (Offscreen, a menu opened with the
    // mouse stays the active window once closed: this test uses no menu.)
    const auto press = [this](QKeyCombination key) {
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), key.key(), key.keyboardModifiers());
        QApplication::processEvents();
    };
    struct Case {
        QKeyCombination key;
        const char* title;
        const char* filter;
    };
    const Case dialogs[] = {
        {Qt::CTRL | Qt::Key_O, "Select Source",
         "All files(*.*) |*.*|Texture files (*.r8) |*.r8|Aircraft Texture Files (*.*af) |*.*af"},
        {Qt::CTRL | Qt::Key_B, "Select Source", "Bitmap files (*.bmp) |*.bmp"},
        {Qt::CTRL | Qt::Key_G, "Select Source", "Aircraft Texture Files (*.*af) |*.*af"},
        {Qt::CTRL | Qt::Key_S, "Save as", "All files(*.*) |*.*|Texture files (*.r8) |*.r8"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_S, "Save as", "All files(*.*) |*.*|Bitmap files (*.bmp) |*.bmp"},
    };
    // The saves ask nothing until something is open.
    press(Qt::CTRL | Qt::Key_S);
    EXPECT_TRUE(prompter.requests.empty());
    form->OpenFile(Put("demo.0af", TestTexture()));
    for (const Case& c : dialogs) {
        SCOPED_TRACE(c.filter);
        prompter.requests.clear();
        prompter.Answer({""});
        press(c.key);
        ASSERT_EQ(prompter.requests.size(), 1u);
        EXPECT_EQ(prompter.requests[0].title, c.title);
        EXPECT_EQ(prompter.requests[0].filter, c.filter);
    }

    preferences.SetPaintProgram(QStringLiteral("true"));
    press(Qt::CTRL | Qt::Key_E);
    EXPECT_EQ(form->StatusText().toStdString(), "Editing " + folder / "demo.0af.bmp");
    press(Qt::Key_F1);
    ASSERT_NE(form->About(), nullptr);
    EXPECT_TRUE(form->About()->isVisible());
    form->About()->close();
    press(Qt::CTRL | Qt::Key_Q);
    EXPECT_FALSE(form->isVisible());
}

}  // namespace

// The repaint loop through the real window: Edit in Paint Program with a
// stand-in paint program, the names the save dialogs propose, what is
// remembered between runs, and the keyboard shortcuts.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "BitmapWriter.h"
#include "GuiTestSupport.h"
#include "about/Form2.h"
#include "core/Conversions.h"
#include "core/FileHandle.h"
#include "core/OwnFiles.h"
#include "gallery/Form3.h"
#include "app/PaintEdits.h"
#include "core/History.h"
#include "picture/ColourMatch.h"
#include "textureview/TextureView.h"
#include "app/FileWatcher.h"
#include "widgets/MatchProgressBox.h"
#include "widgets/PixelCanvas.h"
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
    // The paint-program command that paints nothing and logs each call's
    // bitmaps as a line of `log`.
    static QString Logger(const std::string& log)
    {
        return QStringLiteral("bash %1 log %2").arg(PELVANE_PAINT_PROGRAM, QString::fromStdString(log));
    }
    // The lines `log` holds once it holds `count` of them.
    static std::vector<std::string> LoggedCalls(const std::string& log, std::size_t count)
    {
        std::vector<std::string> lines;
        // The caller's comparison tells what was missing.
        static_cast<void>(QTest::qWaitFor([&] {
            lines.clear();
            if (!Exists(log))
                return false;
            const Bytes bytes = ReadFile(log);
            std::string line;
            for (const unsigned char byte : bytes) {
                if (byte == '\n') {
                    lines.push_back(std::exchange(line, {}));
                } else {
                    line += static_cast<char>(byte);
                }
            }
            return lines.size() >= count;
        }));
        return lines;
    }
    PaintEdits& Edits() { return *form->Edits(); }
    bool WaitForStatus(const QString& text)
    {
        return QTest::qWaitFor([&] { return form->StatusText() == text; });
    }
    // A save taken back, as the status strip tells it with its time: "demo.0af
    // updated from demo.0af.bmp at 14:02:11", and any notes after.
    static bool IsUpdate(const QString& status, const QString& texture, const QString& notes = {})
    {
        static const QRegularExpression time(QStringLiteral("^ at \\d\\d:\\d\\d:\\d\\d$"));
        const QString start = texture + " updated from " + texture + ".bmp";
        const QString end = notes.isEmpty() ? QString() : ". " + notes;
        return status.startsWith(start) && status.endsWith(end)
               && time.match(status.mid(start.size(), status.size() - start.size() - end.size())).hasMatch();
    }
    bool WaitForUpdate(const QString& texture, const QString& notes = {})
    {
        return QTest::qWaitFor([&] { return IsUpdate(form->StatusText(), texture, notes); });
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
            return IsUpdate(form->StatusText(), "demo.0af") && ReadFile(texture) == expected;
        })) << form->StatusText().toStdString();
        EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), expected));
        const QImage& view = form->View()->Picture();
        EXPECT_EQ(view.pixelIndex(static_cast<int>(c.pixel % 256), 255 - static_cast<int>(c.pixel / 256)), c.saved);
    }
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_FALSE(Exists(texture + ".bmp.saving~"));
}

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

// A paint program that saves in other colours: the question is asked, a
// Cancel leaves the texture as it was, on show, and says so, and the answer given is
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
    // The texture stays on show: the view shows no picture that was not saved.
    EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), TestTexture()));

    prompter.textureAnswers = {TextureAnswer::MatchColours};
    WriteFile(bitmap, TrueColour(6));
    const QString changedAll = QStringLiteral(
        "65,536 of its 65,536 pixels had colours that the header template's "
        "palette lacks; each took the nearest colour the palette has.");
    ASSERT_TRUE(WaitForUpdate("demo.0af", changedAll)) << form->StatusText().toStdString();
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

// A paint program saving the texture in 24 bits loses the numbers of the
// template's duplicate colours: they come back from the texture replaced.
TEST_F(LoopTest, EqualColoursKeepTheTexturesNumbers)
{
    const std::string texture = Put("demo.0af", TestTexture());
    EditWithoutPaintProgram(texture);
    WriteFile(texture + ".bmp", TrueColourOf(TestTexture()));
    ASSERT_TRUE(WaitForUpdate(
        "demo.0af",
        "5,888 of its 65,536 pixels have a colour that the header template's "
        "palette holds at several numbers; each kept the number the texture it replaces had there where that number "
        "has its colour, and took the first number of its colour elsewhere."))
        << form->StatusText().toStdString();
    EXPECT_EQ(ReadFile(texture), TestTexture());
    EXPECT_TRUE(prompter.textureQuestions.empty());
}

// A bitmap already beside the texture that shows another picture, such as
// a repaint not yet put back, is not written over unasked; Enter keeps it
// and starts nothing, and Replace It keeps it in the history first. One
// that gives the texture as it is in a header of its own is edited as it
// is, without a question.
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
        Edits().StopAll();  // the edit of the case before, if any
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
                      "not yet saved as the texture.\n\nReplacing it keeps that picture only in the texture history.");
            EXPECT_EQ(prompter.questions[0].title, "Edit in Paint Program");
            EXPECT_EQ(prompter.questions[0].buttons, (QStringList{"Edit It As It Is", "Replace It", "Cancel"}));
            EXPECT_EQ(prompter.questions[0].defaultButton, 2);
        }
        prompter.questions.clear();
        if (c.answer == "Replace It") {
            const std::vector<TextureVersion> kept = TextureHistory(state.HistoryFolder).Versions(bitmap);
            ASSERT_FALSE(kept.empty());
            EXPECT_EQ(ReadFile(kept[0].file), c.there);
        }
        if (c.editedFrom) {
            Bytes expected = TestTexture(*c.editedFrom);
            expected[1] = 200;
            ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(texture) == expected; }))
                << form->StatusText().toStdString();
            EXPECT_TRUE(WaitForUpdate("demo.0af"));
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
    EXPECT_TRUE(IsUpdate(form->StatusText(), "demo.0af",
                         "65,536 of its 65,536 pixels had colours that the header template's palette lacks; each "
                         "took the nearest colour the palette has."))
        << form->StatusText().toStdString();
}

// Two edits: while one edit's question waits, the other's saves are taken
// back; the question names its own texture.
TEST_F(LoopTest, EachEditsQuestionIsItsOwn)
{
    const std::string asked = Put("c182.7af", TestTexture(1)), other = Put("c182.5af", TestTexture(2));
    EditWithoutPaintProgram(asked);
    EditWithoutPaintProgram(other);
    prompter.textureAnswers = {TextureAnswer::MatchColours};
    bool takenWhileAsking = false;
    prompter.whileAsking = [&] {
        WriteFile(other + ".bmp", TextureToBitmap(TestHeader(), TestTexture(9)));
        takenWhileAsking = QTest::qWaitFor([&] { return ReadFile(other) == TestTexture(9); }, 3000);
    };
    WriteFile(asked + ".bmp", TrueColour(8));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(asked) == Bytes(65536, 8); }));
    EXPECT_TRUE(takenWhileAsking);
    ASSERT_EQ(prompter.textureQuestions.size(), 1u);
    EXPECT_EQ(prompter.textureQuestions[0].title, "Save as Texture: c182.7af");
}

// The paint program saves an edited texture while a Save dialog is open
// for another texture on show: what is saved is what was on show when the
// dialog opened, not the texture that the take-back showed meanwhile.
TEST_F(LoopTest, ASaveTakenBackWhileASaveDialogIsOpenChangesNotWhatIsSaved)
{
    const std::string edited = Put("x.0af", TestTexture(1));
    EditWithoutPaintProgram(edited);
    Open("mTexOpen", Put("y.0af", TestTexture(2)));
    for (const char* save : {"mTexSave", "mBMPSave"}) {
        SCOPED_TRACE(save);
        const std::string target = folder / (std::string(save) + ".out");
        prompter.Answer({target});
        const Bytes painted = TextureToBitmap(TestHeader(), TestTexture(static_cast<unsigned char>(save[1])));
        prompter.whileAsking = [&] {
            WriteFile(edited + ".bmp", painted);
            ASSERT_TRUE(WaitForUpdate("x.0af"));
        };
        ASSERT_TRUE(Choose(save));
        EXPECT_EQ(ReadFile(target), std::string(save) == "mTexSave" ? TestTexture(2)
                                                                     : TextureToBitmap(TestHeader(), TestTexture(2)));
        Open("mTexOpen", folder / "y.0af");
    }
    EXPECT_TRUE(prompter.messages.empty());

    // The texture saved to is the one taken back meanwhile, or its bitmap:
    // what was on show would undo the paint program's save. Nothing is
    // written, and the box says why.
    Open("mTexOpen", edited);
    for (const auto& [save, chosen, title] : {std::tuple{"mTexSave", edited, "Save as Texture"},
                                              std::tuple{"mBMPSave", edited + ".bmp", "Save as BMP"}}) {
        SCOPED_TRACE(save);
        prompter.Answer({chosen});
        const Bytes painted = TextureToBitmap(TestHeader(), TestTexture(static_cast<unsigned char>(save[2])));
        prompter.whileAsking = [&] {
            WriteFile(edited + ".bmp", painted);
            ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentImage() == painted; }));
        };
        ASSERT_TRUE(Choose(save));
        EXPECT_EQ(ReadFile(edited), BitmapToTexture(painted));
        EXPECT_EQ(ReadFile(edited + ".bmp"), painted);
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].title, title);
        EXPECT_EQ(prompter.messages[0].text, QString::fromStdString(chosen)
                                                 + " changed while you chose where to save: the paint program saved "
                                                   "it. Nothing was saved; look at it, then save again.");
        prompter.messages.clear();
    }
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
    ASSERT_TRUE(WaitForUpdate("demo.0af"));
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
    ASSERT_TRUE(WaitForUpdate("demo.0af"));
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
        // An edit going on would only have its paint program started again.
        Edits().StopAll();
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
    ASSERT_TRUE(WaitForUpdate("demo.0af"));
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

// A picture opened as itself is edited where it lies, and reloaded; Quit
// asks nothing of it.
TEST_F(LoopTest, ABitmapIsEditedAsItself)
{
    const std::string bitmap = Put("painted.bmp", TextureToBitmap(TestHeader(), TestTexture()));
    Open("mBMPopen", bitmap);
    preferences.SetPaintProgram(Painter("rename", 1078, 77));
    ASSERT_TRUE(Choose("mEdit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->StatusText().startsWith("painted.bmp reloaded at "); }));
    EXPECT_EQ(form->View()->Picture().pixelIndex(0, 255), 77);
    EXPECT_EQ(CurrentImage(), ReadFile(bitmap));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2) << "no other file was made";
    // Its saves are the file itself, which quitting loses nothing of: no question.
    ASSERT_TRUE(Choose("mquit"));
    EXPECT_TRUE(prompter.questions.empty());
    EXPECT_FALSE(form->isVisible());
}

// A bitmap edited as itself, then its texture edited: the edit becomes the
// texture's, and the paint program's saves go back to the texture.
TEST_F(LoopTest, ABitmapEditedAsItselfBecomesItsTexturesEdit)
{
    const std::string texture = Put("demo.0af", TestTexture());
    const std::string bitmap = Put("demo.0af.bmp", TextureToBitmap(TestHeader(), TestTexture()));
    Open("mBMPopen", bitmap);
    preferences.SetPaintProgram(QStringLiteral("true"));
    ASSERT_TRUE(Choose("mEdit"));
    EditWithoutPaintProgram(texture);
    EXPECT_EQ(Edits().Edits().size(), 1u);
    WriteFile(bitmap, TextureToBitmap(TestHeader(), TestTexture(5)));
    ASSERT_TRUE(WaitForUpdate("demo.0af")) << form->StatusText().toStdString();
    EXPECT_EQ(ReadFile(texture), TestTexture(5));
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
    // A command longer than any typed is not kept, so that nothing the
    // program writes can take the settings file past its limit.
    prompter.textAnswers = {QStringLiteral("  gimp -n  "), std::nullopt, QString(Preferences::LongestValue + 1, u'x')};
    ASSERT_TRUE(Choose("mPrefs"));
    EXPECT_EQ(preferences.PaintProgram(), "gimp -n");
    ASSERT_TRUE(Choose("mPrefs"));  // cancelled
    EXPECT_EQ(preferences.PaintProgram(), "gimp -n");
    EXPECT_TRUE(prompter.messages.empty());
    ASSERT_TRUE(Choose("mPrefs"));
    EXPECT_EQ(preferences.PaintProgram(), "gimp -n");
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
              "The paint program was left as it was: a command of more than 16,384 characters is not kept.");
    prompter.messages.clear();
    ASSERT_EQ(prompter.textQuestions.size(), 3u);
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
        {large,
         "it is larger than 1 MiB, far more than any settings file holds. To have it read again, delete the lines "
         "under its [editedBitmaps] heading (older versions kept a line there for every bitmap edited) or whatever "
         "else made it grow, or delete the file, which starts the settings anew",
         {}},
        {small, "", {"/x"}},
        {folder / "missing.ini", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Preferences preferences(QString::fromStdString(c.path), folder / "edited-bitmaps");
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
    Preferences ignored(QString::fromStdString(pipe), config / "edited-bitmaps");
    form.reset();
    workspace = std::make_unique<Workspace>(state, ignored, prompter);
    form = std::make_unique<Form1>(*workspace, prompter);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(form->StatusText().toStdString(),
              "The settings file " + pipe + " is ignored: it is a named pipe, not a regular file.");
    form.reset();
    workspace.reset();
}

namespace {

// A small file made in `folder`, and its whole path as text.
QString Made(const TempFolder& folder, const std::string& name)
{
    WriteFile(folder / name, Bytes(10, 'b'));
    return QString::fromStdString(folder / name);
}

// The fingerprint lines a file of EditedBitmaps holds.
std::size_t FingerprintLines(const std::string& file)
{
    std::size_t lines = 0;
    bool start = true;
    for (const unsigned char byte : ReadFile(file)) {
        lines += start && byte != '#';
        start = byte == '\n';
    }
    return lines;
}

}  // namespace

// The fingerprints of edited bitmaps are kept apart from the settings
// file, in the state folder beside the history, however many bitmaps are
// edited: the settings file stays as small as it was and is read in the
// next run, and the fingerprints of bitmaps that are gone do not pile up.
TEST(EditedBitmaps, TenThousandBitmapsLeaveTheSettingsFileAsItWas)
{
    EXPECT_EQ(EditedBitmapsFileBeside(HistoryFolderFrom("/s", "/home/u")), "/s/pelvane/edited-bitmaps");
    EXPECT_EQ(EditedBitmapsFileBeside(""), "");
    TempFolder folder;
    const std::string settings = folder / "pelvane.ini";
    const std::string kept = folder / "state/pelvane/edited-bitmaps";
    const QString bitmap = Made(folder, "demo.0af.bmp");
    std::uintmax_t before = 0;
    {
        Preferences preferences(QString::fromStdString(settings), kept);
        preferences.SetPaintProgram(QStringLiteral("gimp"));
        preferences.AddRecentFile(QStringLiteral("/planes/demo.0af"));
        before = std::filesystem::file_size(settings);
        preferences.SetEditedBitmap(bitmap, "mine");
        for (int i = 0; i < 16000; ++i)
            preferences.SetEditedBitmap(QStringLiteral("/gone/%1.bmp").arg(i), QByteArray(32, static_cast<char>(i)));
        EXPECT_EQ(std::filesystem::file_size(settings), before);
        EXPECT_LE(FingerprintLines(kept), EditedBitmaps::Limit);
    }
    Preferences next(QString::fromStdString(settings), kept);
    EXPECT_EQ(next.File().Problem(), "");
    EXPECT_EQ(next.PaintProgram(), "gimp");
    EXPECT_EQ(next.RecentFiles(), QStringList{"/planes/demo.0af"});
    EXPECT_EQ(next.EditedBitmap(bitmap), "mine");
    EXPECT_EQ(FingerprintLines(kept), 1u);
    struct stat st {};
    ASSERT_EQ(::stat((folder / "state/pelvane").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the state folder is the user's alone";
}

// The fingerprints an older version kept in the settings file move out of
// it once, so that the bitmaps edited then are still known. While they
// cannot be kept for the runs after, they stay where they were.
TEST(EditedBitmaps, FingerprintsInAnOldSettingsFileMoveOutOnce)
{
    TempFolder folder;
    const QString settings = QString::fromStdString(folder / "pelvane.ini");
    const QString first = Made(folder, "a.0af.bmp"), second = Made(folder, "b.0af.bmp");
    {
        QSettings old(settings, QSettings::IniFormat);
        old.setValue(QStringLiteral("recent/files"), QStringList{"/x"});
        for (const QString& bitmap : {first, second})
            old.setValue(QStringLiteral("editedBitmaps/") + QString::fromLatin1(EditedBitmaps::KeyOf(bitmap)),
                         QString::fromLatin1(QByteArray(bitmap == first ? "fa" : "fb").toHex()));
    }
    const auto oldGroup = [&] {
        return QSettings(settings, QSettings::IniFormat).childGroups().contains("editedBitmaps");
    };
    {
        WriteFile(folder / "blocked", Bytes(1, 'x'));  // a file where the state folder would be
        Preferences blocked(settings, folder / "blocked/pelvane/edited-bitmaps");
        EXPECT_EQ(blocked.EditedBitmap(first), "fa");
        EXPECT_TRUE(oldGroup());
    }
    const std::string kept = folder / "state/pelvane/edited-bitmaps";
    {
        Preferences preferences(settings, kept);
        EXPECT_FALSE(oldGroup());
        EXPECT_EQ(preferences.RecentFiles(), QStringList{"/x"});
        EXPECT_EQ(preferences.EditedBitmap(first), "fa");
    }
    Preferences next(settings, kept);
    EXPECT_EQ(next.EditedBitmap(second), "fb");
    EXPECT_EQ(next.EditedBitmap(first), "fa");
}

// Fingerprints of bitmaps that are gone are dropped, and past the limit
// the oldest go first, those taken over without their paths before all.
TEST(EditedBitmaps, GoneBitmapsAndTheOldestGoFirst)
{
    TempFolder folder;
    const std::string file = folder / "edited-bitmaps";
    std::vector<QString> bitmaps;
    for (int i = 0; i < 4; ++i)
        bitmaps.push_back(Made(folder, std::to_string(i) + ".bmp"));
    const QString old = Made(folder, "old.bmp");
    {
        EditedBitmaps kept(file, 3);
        ASSERT_TRUE(kept.TakeOver({{EditedBitmaps::KeyOf(old), "o"}}));
        for (int i = 0; i < 4; ++i)
            kept.Keep(bitmaps[i], QByteArray(1, static_cast<char>('0' + i)));
        kept.Keep(bitmaps[3], "3");  // again: one line for it
    }
    std::filesystem::remove(bitmaps[2].toStdString());
    EditedBitmaps next(file, 3);
    const struct {
        QString bitmap;
        QByteArray fingerprint;
    } cases[] = {{old, ""}, {bitmaps[0], ""}, {bitmaps[1], "1"}, {bitmaps[2], ""}, {bitmaps[3], "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitmap.toStdString());
        EXPECT_EQ(next.Fingerprint(c.bitmap), c.fingerprint);
    }
    EXPECT_EQ(FingerprintLines(file), 2u);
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
    // An edit goes on: Quit asks first.
    prompter.buttonAnswers = {"Quit"};
    press(Qt::CTRL | Qt::Key_Q);
    EXPECT_FALSE(form->isVisible());
}

void WriteText(const std::string& path, const std::string& text)
{
    WriteFile(path, Bytes(text.begin(), text.end()));
}

// Ctrl+E on another texture adds an edit: every edit is followed until it
// is stopped, in Tools, Stop Editing, where each is listed. Ctrl+E on a
// texture being edited starts the paint program again on its bitmap as it
// is.
TEST_F(LoopTest, SeveralEditsAreFollowedAtOnceUntilStopped)
{
    std::filesystem::create_directory(folder / "other");
    const std::vector<std::string> textures = {Put("c182.8af", TestTexture(1)), Put("c182.3af", TestTexture(2)),
                                               Put("other/demo.r8", TestTexture(3))};
    const std::string log = folder / "painted.log";
    preferences.SetPaintProgram(Logger(log));
    EXPECT_FALSE(Action("mStopEdit")->isEnabled());
    for (const std::string& texture : textures) {
        Open("mTexOpen", texture);
        ASSERT_TRUE(Choose("mEdit"));
    }
    EXPECT_EQ(LoggedCalls(log, 3), (std::vector<std::string>{textures[0] + ".bmp", textures[1] + ".bmp",
                                                              textures[2] + ".bmp"}));
    ASSERT_EQ(Edits().Edits().size(), 3u);

    // Saved together: each texture is updated, the first edit's as well as
    // the last's.
    const auto paint = [&](std::size_t edit, unsigned char first) {
        WriteFile(textures[edit] + ".bmp", TextureToBitmap(TestHeader(), TestTexture(first)));
    };
    for (std::size_t edit = 0; edit < 3; ++edit)
        paint(edit, static_cast<unsigned char>(10 + edit));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return ReadFile(textures[0]) == TestTexture(10) && ReadFile(textures[1]) == TestTexture(11)
               && ReadFile(textures[2]) == TestTexture(12);
    }));

    // Stop Editing lists each edit by its bitmap, and stopping one leaves
    // the others going.
    ASSERT_TRUE(Action("mStopEdit")->isEnabled());
    QStringList listed;
    for (QAction* action : form->findChild<QMenu*>("mStopEditFiles")->actions())
        listed << action->text();
    EXPECT_EQ(listed, (QStringList{QString::fromStdString("&1 " + textures[0] + ".bmp"),
                                   QString::fromStdString("&2 " + textures[1] + ".bmp"),
                                   QString::fromStdString("&3 " + textures[2] + ".bmp"), "", "Stop &All"}));
    Action("mStopEdit2")->trigger();
    EXPECT_EQ(form->StatusText().toStdString(),
              "Stopped editing " + textures[1] + ".bmp: its saves no longer reach the texture");
    paint(1, 20);
    paint(0, 21);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(textures[0]) == TestTexture(21); }));
    QTest::qWait(500);  // time enough for the watch
    EXPECT_EQ(ReadFile(textures[1]), TestTexture(11)) << "a stopped edit reaches nothing";

    // The paint program again, on the bitmap as it lies: not written anew.
    const unsigned long long inode = InodeOf(textures[0] + ".bmp");
    Open("mTexOpen", textures[0]);
    ASSERT_TRUE(Choose("mEdit"));
    EXPECT_EQ(LoggedCalls(log, 4).back(), textures[0] + ".bmp");
    EXPECT_EQ(InodeOf(textures[0] + ".bmp"), inode);
    EXPECT_EQ(Edits().Edits().size(), 2u);

    Action("mStopEditAll")->trigger();
    EXPECT_TRUE(Edits().Edits().empty());
    EXPECT_FALSE(Action("mStopEdit")->isEnabled());
    EXPECT_TRUE(prompter.questions.empty());
    EXPECT_TRUE(prompter.messages.empty());
}

// Edit Aircraft in Paint Program, from Tools and from the gallery: every
// texture the aircraft has is written and followed, and a command set in
// Preferences gets all the bitmaps in one call.
TEST_F(LoopTest, EditAircraftFollowsEveryTextureOfTheAircraft)
{
    std::vector<std::string> textures;
    for (const int slot : {0, 1, 2, 5})  // no .3af or .4af
        textures.push_back(Put("c182" + SlotSuffix(slot), TestTexture(static_cast<unsigned char>(slot))));
    const std::string log = folder / "painted.log";
    preferences.SetPaintProgram(Logger(log));
    Open("mTexOpen", Put("demo.r8", TestTexture()));
    EXPECT_FALSE(Action("mEditAircraft")->isEnabled()) << "no aircraft's texture is on show";
    Open("mTexOpen", textures[1]);
    ASSERT_TRUE(Choose("mEditAircraft"));
    const std::string all = textures[0] + ".bmp " + textures[1] + ".bmp " + textures[2] + ".bmp " + textures[3] + ".bmp";
    EXPECT_EQ(LoggedCalls(log, 1), std::vector<std::string>{all});
    EXPECT_EQ(form->StatusText().toStdString(), "Editing " + textures[0] + ".bmp and 3 more");
    for (std::size_t i = 0; i < textures.size(); ++i)
        EXPECT_EQ(ReadFile(textures[i] + ".bmp"), TextureToBitmap(TestHeader(), ReadFile(textures[i])));

    // The gallery's button: the same edits, started again, not doubled.
    prompter.Answer({textures[0]});
    ASSERT_TRUE(Choose("mAirShow"));
    ASSERT_NE(form->Gallery(), nullptr);
    QTest::mouseClick(form->Gallery()->findChild<QPushButton*>("EditAircraft"), Qt::LeftButton);
    EXPECT_EQ(LoggedCalls(log, 2), (std::vector<std::string>{all, all}));
    EXPECT_EQ(Edits().Edits().size(), 4u);

    for (std::size_t i = 0; i < textures.size(); ++i)
        WriteFile(textures[i] + ".bmp", TextureToBitmap(TestHeader(), TestTexture(static_cast<unsigned char>(40 + i))));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (std::size_t i = 0; i < textures.size(); ++i)
            if (ReadFile(textures[i]) != TestTexture(static_cast<unsigned char>(40 + i)))
                return false;
        return true;
    }));
    EXPECT_TRUE(prompter.messages.empty());
}

// Each edit of an aircraft keeps the rules of the user's own file: a
// bitmap name beside one texture that holds a pipe sends that edit alone
// to the cache folder, every bitmap is watched and taken back, and a
// bitmap that has gone is said in the status strip without a box while
// the other edits go on.
TEST_F(LoopTest, EachEditOfAnAircraftIsTheUsersOwnFile)
{
    std::vector<std::string> textures;
    for (const int slot : {0, 1, 2})
        textures.push_back(Put("c182" + SlotSuffix(slot), TestTexture(static_cast<unsigned char>(slot))));
    ASSERT_EQ(::mkfifo((textures[1] + ".bmp").c_str(), 0666), 0);
    const std::string cached = config / "cache/pelvane/c182.1af.bmp";
    const std::vector<std::string> bitmaps = {textures[0] + ".bmp", cached, textures[2] + ".bmp"};
    const std::string log = folder / "painted.log";
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(config / "cache"));
    preferences.SetPaintProgram(Logger(log));
    Open("mTexOpen", textures[0]);
    ASSERT_TRUE(Choose("mEditAircraft"));
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(LoggedCalls(log, 1), std::vector<std::string>{bitmaps[0] + " " + bitmaps[1] + " " + bitmaps[2]});
    EXPECT_EQ(form->StatusText().toStdString(),
              "Editing " + bitmaps[0] + " and 2 more (c182.1af.bmp beside its texture is a named pipe)");
    EXPECT_EQ(ReadFile(cached), TextureToBitmap(TestHeader(), TestTexture(1)));

    for (std::size_t i = 0; i < bitmaps.size(); ++i)
        WriteFile(bitmaps[i], TextureToBitmap(TestHeader(), TestTexture(static_cast<unsigned char>(50 + i))));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (std::size_t i = 0; i < textures.size(); ++i)
            if (ReadFile(textures[i]) != TestTexture(static_cast<unsigned char>(50 + i)))
                return false;
        return true;
    }));

    std::filesystem::remove(bitmaps[0]);
    ASSERT_TRUE(WaitForStatus(QString::fromStdString("c182.0af was not updated: Cannot read \"" + bitmaps[0]
                                                     + "\": " + std::strerror(ENOENT))))
        << form->StatusText().toStdString();
    WriteFile(bitmaps[2], TextureToBitmap(TestHeader(), TestTexture(60)));
    ASSERT_TRUE(WaitForUpdate("c182.2af"));
    EXPECT_EQ(ReadFile(textures[2]), TestTexture(60));
    EXPECT_EQ(ReadFile(textures[0]), TestTexture(50));
    EXPECT_TRUE(prompter.questions.empty());
    EXPECT_TRUE(prompter.messages.empty());
}

// Two textures of one name in two folders, each with a pipe beside it,
// both edited from the cache folder: each gets a bitmap of its own, and a
// save of one goes to its own texture alone.
TEST_F(LoopTest, TwoTexturesOfOneNameEditedFromTheCacheKeepTheirOwnBitmaps)
{
    std::vector<std::string> textures;
    for (const std::string aircraft : {"first", "second"}) {
        std::filesystem::create_directories(folder / aircraft);
        textures.push_back(Put(aircraft + "/demo.0af", TestTexture(aircraft == "first" ? 1 : 2)));
        ASSERT_EQ(::mkfifo((textures.back() + ".bmp").c_str(), 0666), 0);
    }
    const std::string log = folder / "painted.log";
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(config / "cache"));
    preferences.SetPaintProgram(Logger(log));
    for (const std::string& texture : textures) {
        Open("mTexOpen", texture);
        ASSERT_TRUE(Choose("mEdit"));
    }
    qunsetenv("XDG_CACHE_HOME");
    const std::vector<std::string> calls = LoggedCalls(log, 2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], config / "cache/pelvane/demo.0af.bmp");
    EXPECT_NE(calls[1], calls[0]);
    EXPECT_EQ(ReadFile(calls[0]), TextureToBitmap(TestHeader(), TestTexture(1)));
    EXPECT_EQ(ReadFile(calls[1]), TextureToBitmap(TestHeader(), TestTexture(2)));

    WriteFile(calls[1], TextureToBitmap(TestHeader(), TestTexture(70)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(textures[1]) == TestTexture(70); }));
    EXPECT_EQ(ReadFile(textures[0]), TestTexture(1));
    EXPECT_EQ(ReadFile(calls[0]), TextureToBitmap(TestHeader(), TestTexture(1)));
}

// An aircraft in a folder the user may not write: the message that its
// saves cannot be put back comes once, not once for each texture.
TEST_F(LoopTest, AnAircraftFolderThatCannotBeWrittenIsSaidOnce)
{
    if (RerunUnprivileged())
        return;
    std::filesystem::create_directory(folder / "locked");
    for (const char* name : {"c182.0af", "c182.1af"})
        WriteFile(folder / ("locked/" + std::string(name)), TestTexture());
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(config / "cache"));
    preferences.SetPaintProgram(QStringLiteral("true"));
    Open("mTexOpen", folder / "locked/c182.1af");
    ASSERT_TRUE(Choose("mEditAircraft"));
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(Edits().Edits().size(), 2u);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text.toStdString(),
              "The folder of c182.0af cannot be written (" + std::string(std::strerror(EACCES))
                  + "), so the paint program's saves cannot be put back as c182.0af. The view shows each of them: "
                    "save it elsewhere with Save as Texture.");
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_all);
}

// Quit with edits going on says that later saves are lost; Enter and
// Cancel keep the window and the edits, Quit quits.
TEST_F(LoopTest, QuitWithEditsGoingOnAsksFirst)
{
    const std::string first = Put("c182.0af", TestTexture());
    EditWithoutPaintProgram(first);
    prompter.buttonAnswers = {PressEnter};
    ASSERT_TRUE(Choose("mquit"));
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(prompter.questions[0].text,
              "1 texture is being edited in your paint program; saves made after quitting will not reach it.");
    EXPECT_EQ(prompter.questions[0].title, "Quit");
    EXPECT_EQ(prompter.questions[0].buttons, (QStringList{"Quit", "Cancel"}));
    EXPECT_EQ(prompter.questions[0].defaultButton, 1);
    EXPECT_TRUE(form->isVisible());
    // The edit goes on.
    WriteFile(first + ".bmp", TextureToBitmap(TestHeader(), TestTexture(4)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(first) == TestTexture(4); }));

    EditWithoutPaintProgram(Put("c182.1af", TestTexture()));
    prompter.buttonAnswers = {"Cancel", "Quit"};
    ASSERT_TRUE(Choose("mquit"));
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(Choose("mquit"));
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(prompter.questions.size(), 3u);
    EXPECT_EQ(prompter.questions[1].text,
              "2 textures are being edited in your paint program; saves made after quitting will not reach them.");
    EXPECT_EQ(prompter.questions[2].text, prompter.questions[1].text);
}

// Sets the environment for a test and puts it back after.
class Environment {
public:
    void Set(const char* name, const std::string& value)
    {
        Keep(name);
        qputenv(name, QByteArray::fromStdString(value));
    }
    void Unset(const char* name)
    {
        Keep(name);
        qunsetenv(name);
    }
    ~Environment()
    {
        for (const auto& [name, value] : kept_)
            value ? qputenv(name, *value) : qunsetenv(name);
    }

private:
    void Keep(const char* name)
    {
        kept_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    std::vector<std::pair<const char*, std::optional<QByteArray>>> kept_;
};

// The whole loop as a user starts it: a texture opened by a name relative
// to the folder the program started in, from which the program has since
// moved, edited with the desktop's own program for bitmaps (the stand-in,
// made the default for image/bmp in mimeapps.list, which refuses a name
// that is not whole): one request for each file, two and then three edits
// at once, and Quit answered both ways.
TEST_F(LoopTest, ARelativeNameIsEditedWithTheDesktopsProgram)
{
    ASSERT_EQ(std::system("command -v xdg-open >/dev/null"), 0) << "xdg-open (xdg-utils) is needed";
    Environment environment;
    environment.Set("XDG_CONFIG_HOME", config / "xdg-config");
    environment.Set("XDG_DATA_HOME", config / "xdg-data");
    for (const char* desktop : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        environment.Unset(desktop);
    // xdg-open hands a file to a desktop program only where a display is
    // named; the stand-in needs none.
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        environment.Set("DISPLAY", ":0");
    std::filesystem::create_directories(config / "xdg-data/applications");
    std::filesystem::create_directories(config / "xdg-config");
    WriteText(config / "xdg-config/mimeapps.list", "[Default Applications]\nimage/bmp=pelvane-stand-in.desktop\n");
    WriteText(config / "xdg-data/applications/pelvane-stand-in.desktop",
              std::string("[Desktop Entry]\nType=Application\nName=Stand-in paint program\nMimeType=image/bmp;\n"
                          "Exec=bash ")
                  + PELVANE_PAINT_PROGRAM + " in-place 1078 99 %f\n");
    preferences.SetPaintProgram(QString());

    std::filesystem::create_directories(folder / "planes");
    std::filesystem::create_directories(folder / "elsewhere");
    std::vector<std::string> textures;
    for (int slot = 0; slot < 3; ++slot)
        textures.push_back(Put("planes/c182" + SlotSuffix(slot), TestTexture(static_cast<unsigned char>(slot + 1))));
    const auto painted = [](std::size_t slot) {
        Bytes texture = TestTexture(static_cast<unsigned char>(slot + 1));
        texture[0] = 99;
        return texture;
    };
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(folder / "planes");
    form->OpenFile("c182.1af");
    std::filesystem::current_path(folder / "elsewhere");
    ASSERT_TRUE(Choose("mEdit"));
    const bool firstPainted = QTest::qWaitFor([&] { return ReadFile(textures[1]) == painted(1); }, 10000);
    std::filesystem::current_path(here);
    ASSERT_TRUE(firstPainted) << form->StatusText().toStdString();
    EXPECT_TRUE(WaitForUpdate("c182.1af"));

    // Two edits at once, then the aircraft's three.
    form->OpenFile(textures[0]);
    ASSERT_TRUE(Choose("mEdit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(textures[0]) == painted(0); }, 10000));
    ASSERT_EQ(Edits().Edits().size(), 2u);
    ASSERT_TRUE(Choose("mEditAircraft"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(textures[2]) == painted(2); }, 10000));
    ASSERT_EQ(Edits().Edits().size(), 3u);
    EXPECT_TRUE(prompter.messages.empty());

    prompter.buttonAnswers = {"Cancel", "Quit"};
    ASSERT_TRUE(Choose("mquit"));
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(Choose("mquit"));
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(prompter.questions.size(), 2u);
    EXPECT_EQ(prompter.questions[0].text,
              "3 textures are being edited in your paint program; saves made after quitting will not reach them.");
}

// The question about a bitmap already there is asked only when it holds
// something else than this program last wrote to it or took back from it:
// not after a repaint in other colours was matched and saved back, also in
// a later run. Such a bitmap holds more than its texture (here, full
// colour): it is the user's master, and a new edit, Edit Aircraft too,
// goes on in it as it is, never replacing it by the texture.
TEST_F(LoopTest, AMasterTakenBackIsEditedAsItIsWithoutAQuestion)
{
    const std::string texture = Put("demo.0af", TestTexture());
    const std::string bitmap = texture + ".bmp";
    EditWithoutPaintProgram(texture);
    prompter.textureAnswers = {TextureAnswer::MatchColours};
    WriteFile(bitmap, TrueColour(5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(texture) == Bytes(65536, 5); }));
    // In the next run too.
    Restart();
    Open("mTexOpen", texture);
    ASSERT_TRUE(Choose("mEdit"));
    EXPECT_TRUE(prompter.questions.empty());
    EXPECT_EQ(ReadFile(bitmap), TrueColour(5));
    Edits().StopAll();
    ASSERT_TRUE(Choose("mEditAircraft"));
    EXPECT_TRUE(prompter.questions.empty());
    EXPECT_EQ(ReadFile(bitmap), TrueColour(5));
    // The texture's own picture in full colour is a master too.
    Edits().StopAll();
    WriteFile(texture, TestTexture());
    WriteFile(bitmap, TrueColourOf(TestTexture()));
    Open("mTexOpen", texture);
    ASSERT_TRUE(Choose("mEdit"));
    EXPECT_TRUE(prompter.questions.empty());
    EXPECT_EQ(ReadFile(bitmap), TrueColourOf(TestTexture()));

    // A repaint made while no edit followed it is not taken back: asked.
    Action("mStopEdit1")->trigger();
    WriteFile(bitmap, TrueColour(6));
    prompter.buttonAnswers = {PressEnter};
    ASSERT_TRUE(Choose("mEdit"));
    EXPECT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(ReadFile(bitmap), TrueColour(6));
}

// After Save as Texture the views show the texture as written, in the
// template's colours; after Cancel they show what they showed.
TEST_F(LoopTest, TheViewsShowTheTextureSaveAsTextureWrote)
{
    const std::string painted = Put("painted.bmp", TrueColour(5));
    const std::string texture = folder / "painted.r8";
    Open("mBMPopen", painted);
    ASSERT_TRUE(Choose("mTexView"));
    const QImage before = form->View()->Picture();

    prompter.textureAnswers = {TextureAnswer::Cancel};
    prompter.Answer({texture});
    ASSERT_TRUE(Choose("mTexSave"));
    EXPECT_FALSE(Exists(texture));
    EXPECT_EQ(CurrentImage(), TrueColour(5));
    EXPECT_EQ(form->View()->Picture(), before);
    EXPECT_EQ(form->TextureWindow()->Canvas()->Picture(), before);
    EXPECT_EQ(form->StatusText().toStdString(), painted);

    prompter.textureAnswers = {TextureAnswer::MatchColours};
    prompter.Answer({texture});
    ASSERT_TRUE(Choose("mTexSave"));
    ASSERT_EQ(ReadFile(texture), Bytes(65536, 5));
    EXPECT_EQ(CurrentPath(), texture);
    EXPECT_EQ(CurrentImage(), TextureToBitmap(TestHeader(), Bytes(65536, 5)));
    EXPECT_EQ(form->View()->Picture().pixelIndex(10, 10), 5);
    EXPECT_EQ(form->TextureWindow()->Canvas()->Picture().pixel(10, 10), form->View()->Picture().pixel(10, 10));
    EXPECT_NE(form->View()->Picture(), before);
    EXPECT_TRUE(form->StatusText().startsWith(QString::fromStdString(texture + " saved as texture at ")))
        << form->StatusText().toStdString();
    ASSERT_EQ(prompter.messages.size(), 1u);  // the matched pixels counted
}

// The save dialogs keep a folder for each kind of file: a palette exported
// elsewhere sends no texture or bitmap there. Save as Texture starts in the
// folder of the texture the picture came from; Open BMP proposes the
// bitmap of the texture on show when there is one.
TEST_F(LoopTest, DialogsStartInTheFolderOfTheirKind)
{
    for (const char* name : {"textures", "bitmaps", "palettes"})
        std::filesystem::create_directory(folder / name);
    const std::string texture = Put("textures/demo.0af", TestTexture());
    Open("mTexOpen", texture);
    prompter.Answer({""});
    ASSERT_TRUE(Choose("mBMPopen"));
    EXPECT_EQ(prompter.requests.back().fileName, "") << "no bitmap beside the texture";

    prompter.Answer({folder / "bitmaps/demo.0af.bmp"});
    ASSERT_TRUE(Choose("mBMPSave"));
    EXPECT_TRUE(form->StatusText().startsWith(QString::fromStdString(folder / "bitmaps/demo.0af.bmp saved as bitmap at ")));
    prompter.Answer({folder / "palettes/demo.0af.gpl"});
    ASSERT_TRUE(Choose("mPalExport"));
    EXPECT_TRUE(form->StatusText().startsWith(
        QString::fromStdString("Palette exported to " + folder / "palettes/demo.0af.gpl at ")));

    Restart();
    Open("mTexOpen", texture);
    const std::pair<const char*, std::string> saves[] = {
        {"mTexSave", folder / "textures"},
        {"mBMPSave", folder / "bitmaps"},
        {"mPalExport", folder / "palettes"},
    };
    for (const auto& [action, expected] : saves) {
        SCOPED_TRACE(action);
        prompter.Answer({""});
        ASSERT_TRUE(Choose(action));
        EXPECT_EQ(prompter.requests.back().folder.toStdString(), expected);
    }

    WriteFile(texture + ".bmp", TextureToBitmap(TestHeader(), TestTexture()));
    prompter.Answer({""});
    ASSERT_TRUE(Choose("mBMPopen"));
    EXPECT_EQ(prompter.requests.back().fileName, "demo.0af.bmp");
    EXPECT_EQ(prompter.requests.back().folder.toStdString(), folder / "textures");
}

// The status strip at the window's own width keeps the texture's name and
// what is said of it, shortening the folder; the whole text is its tooltip.
TEST_F(LoopTest, TheStatusStripKeepsTheNameInView)
{
    const std::string deep = "a folder with a long name for repaints/another folder of aircraft";
    std::filesystem::create_directories(folder / deep);
    const std::string texture = Put(deep + "/c182.0af", Bytes(1000, 1));
    Open("mTexOpen", texture);
    const QString whole = QString::fromStdString(texture + " (1000 bytes; the header template expects 65536)");
    ASSERT_EQ(form->StatusText(), whole);
    const QString shown = form->ShownStatusText();
    EXPECT_NE(shown, whole);
    // The folder goes first, then the middle of what is said of the file.
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8("\u2026/c182.0af (1000 bytes;"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("expects 65536)")) << shown.toStdString();
    auto* label = form->findChild<QLabel*>("StatusBar1Text");
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    EXPECT_EQ(label->toolTip(), whole);

    // A save taken back is shown whole, with its time.
    WriteFile(texture, TestTexture());
    Open("mTexOpen", texture);
    preferences.SetPaintProgram(Painter("in-place", 1078, 7));
    ASSERT_TRUE(Choose("mEdit"));
    ASSERT_TRUE(WaitForUpdate("c182.0af"));
    EXPECT_EQ(form->ShownStatusText(), form->StatusText());
}

}  // namespace

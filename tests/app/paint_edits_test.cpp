// The repaint loop through the real window: Edit in Paint Program and Edit
// Aircraft with a stand-in paint program, each edit's question, its saves
// taken back, several edits at once, the files it will not write or read,
// and Quit while edits go on.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "BitmapWriter.h"
#include "GuiTestSupport.h"
#include "LoopTest.h"
#include "core/Conversions.h"
#include "core/OwnFiles.h"
#include "gallery/Form3.h"
#include "app/PaintEdits.h"
#include "core/History.h"
#include "widgets/PictureBox.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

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
    // xdg-open splits the command at every blank, and the checkout's path
    // may hold one: the stand-in runs from a copy here.
    const std::string standIn = config / "paint_program.sh";
    std::filesystem::copy_file(TestFile("paint_program.sh"), standIn);
    WriteText(config / "xdg-data/applications/pelvane-stand-in.desktop",
              "[Desktop Entry]\nType=Application\nName=Stand-in paint program\nMimeType=image/bmp;\n"
              "Exec=bash " + standIn + " in-place 1078 99 %f\n");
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

}  // namespace

// What is kept between runs: the settings file, where it lies and what it
// may be, the paint program chosen in Preferences, the folders the dialogs
// start in, Open Recent, and how much the history of textures keeps.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/stat.h>

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "LoopTest.h"
#include "TempFolder.h"
#include "app/Preferences.h"
#include "app/Workspace.h"
#include "core/Conversions.h"
#include "picture/Settings.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

// The main window as the loop's tests start it, for its Open.
class SettingsTest : public LoopTest {};

TEST_F(SettingsTest, PreferencesKeepThePaintProgram)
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

// Each dialog starts in the folder it last used, in the next run too, and
// Open Recent lists the files opened last, dropping one that has gone.
TEST_F(SettingsTest, FoldersAndRecentFilesAreRememberedBetweenRuns)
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
TEST_F(SettingsTest, RecentFilesKeepNamesThatAreNotUtf8)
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
TEST_F(SettingsTest, TheWindowSaysItsSettingsFileIsIgnored)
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

TEST_F(SettingsTest, RecentFilesKeepTheLastTen)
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

// The save dialogs keep a folder for each kind of file: a palette exported
// elsewhere sends no texture or bitmap there. Save as Texture starts in the
// folder of the texture the picture came from; Open BMP proposes the
// bitmap of the texture on show when there is one.
TEST_F(SettingsTest, DialogsStartInTheFolderOfTheirKind)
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

// How much the history keeps is a setting; values that make no sense are
// the defaults.
TEST(HistorySettings, LimitsComeFromTheSettingsFile)
{
    TempFolder folder;
    const struct {
        const char* versions;
        const char* megaBytes;
        std::size_t wantVersions;
        std::uint64_t wantBytes;
    } cases[] = {
        {nullptr, nullptr, 20, std::uint64_t(200) << 20},
        {"3", "1", 3, std::uint64_t(1) << 20},
        {"0", "-5", 20, std::uint64_t(200) << 20},
        {"many", "", 20, std::uint64_t(200) << 20},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const SettingsFile settings(QString::fromStdString(folder / ("pelvane" + std::to_string(n++) + ".ini")));
        {
            const std::unique_ptr<QSettings> file = settings.Open(QStringLiteral("History"));
            if (c.versions)
                file->setValue(QStringLiteral("VersionsPerTexture"), QString::fromUtf8(c.versions));
            if (c.megaBytes)
                file->setValue(QStringLiteral("MegaBytes"), QString::fromUtf8(c.megaBytes));
        }
        const HistoryLimits limits = HistoryLimitsFrom(settings);
        EXPECT_EQ(limits.versionsPerTexture, c.wantVersions);
        EXPECT_EQ(limits.totalBytes, c.wantBytes);
    }
}

}  // namespace

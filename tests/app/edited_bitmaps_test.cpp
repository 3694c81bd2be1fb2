// What is remembered of the bitmaps edited in the paint program: kept in
// the state folder, apart from the settings file, bounded and pruned.
#include <cstddef>
#include <filesystem>
#include <string>

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

#include "GuiTestSupport.h"
#include "app/EditedBitmaps.h"
#include "app/Preferences.h"
#include "core/History.h"

namespace pelvane::testing {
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

}  // namespace
}  // namespace pelvane::testing

// The windows in the user's language, chosen by the locale the program is
// started in. CTest runs the German cases under LANG=de_DE.UTF-8 and the
// English ones under LANG=C, each loading the catalogues as main does.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "PaintedBitmaps.h"
#include "about/Form2.h"
#include "core/Conversions.h"
#include "core/History.h"
#include "history/HistoryWindow.h"
#include "mainwindow/TemplateDialog.h"
#include "textureview/PaletteSwatches.h"
#include "textureview/TextureView.h"
#include "widgets/Translations.h"

namespace pelvane::testing {
namespace {

// The main window, started after the catalogues are loaded, as main loads
// them before it makes any window.
class TranslatedWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        static const bool installed = (InstallTranslations(*qApp), true);
        (void)installed;
        WindowTest::SetUp();
    }

    // Each menu's caption, then its items' captions as the menus show them,
    // separators left out.
    QStringList Captions() const
    {
        QStringList captions;
        for (QAction* menuAction : form->menuBar()->actions()) {
            captions << menuAction->text();
            for (QAction* item : menuAction->menu()->actions())
                if (!item->isSeparator())
                    captions << item->text();
        }
        return captions;
    }

    // Where the windows count to 65,536 for an all-black texture of 256 x
    // 256 kept once in the history: the Header Template dialog's texture
    // length, the texture view's pixels of entry 0, the history window's
    // bytes of the version kept.
    QStringList CountsShown()
    {
        const std::string texture = Put("black.r8", Bytes(256 * 256, 0));
        prompter.Answer({texture});
        EXPECT_TRUE(Choose("mTexOpen"));
        QStringList shown;
        EXPECT_TRUE(Choose("mHeaderTemplate"));
        shown << form->TemplateWindow()->findChild<QLabel*>(QStringLiteral("lblSize"))->text();
        form->TemplateWindow()->close();
        EXPECT_TRUE(Choose("mTexView"));
        TextureView* view = form->TextureWindow();
        QTest::mouseMove(view->Swatches(), view->Swatches()->SwatchRect(0).center());
        shown << view->Readout();
        view->close();
        workspace->History().Replace(texture, TestTexture());
        const HistoryWindow window(*workspace, texture, prompter, nullptr);
        shown << window.Versions()->item(0)->text();
        return shown;
    }
};

using GermanWindows = TranslatedWindowTest;
using EnglishWindows = TranslatedWindowTest;

TEST_F(GermanWindows, MenusReadGermanWithAKeyOfTheirOwn)
{
    ASSERT_EQ(QLocale().language(), QLocale::German) << "run under LANG=de_DE.UTF-8";
    EXPECT_EQ(Captions(), QStringList({"&Datei", "&Textur öffnen", "&BMP öffnen", "Als Textur &speichern",
                                       "Als BM&P speichern", "B&eenden", "&Flugzeug", "&Texturen des Flugzeugs zeigen",
                                       "&Extras", "Im Malprogramm &bearbeiten", "&Flugzeug im Malprogramm bearbeiten",
                                       "Bearbeitung &stoppen", "Bearbeit&ungen…", "&Zuletzt geöffnet",
                                       "Textur&ansicht",
                                       "Palette e&xportieren…", "&Header-Vorlage…", "Textur&verlauf…", "&Einstellungen…", "&Hilfe",
                                       "Ü&ber..."}));
    // Each menu's key is its own on the bar, each item's within its menu.
    QStringList menuKeys;
    for (QAction* menuAction : form->menuBar()->actions()) {
        menuKeys << Mnemonic(menuAction->text());
        QStringList itemKeys;
        for (QAction* item : menuAction->menu()->actions())
            if (!item->isSeparator())
                itemKeys << Mnemonic(item->text());
        EXPECT_EQ(itemKeys.removeDuplicates(), 0) << itemKeys.join(u' ').toStdString();
        EXPECT_FALSE(itemKeys.contains(QString())) << menuAction->text().toStdString();
    }
    EXPECT_EQ(menuKeys.removeDuplicates(), 0) << menuKeys.join(u' ').toStdString();

    // Alt+D, T: Open Texture, whose dialog and filters read German too
    // (kept in constants made before the catalogue was loaded).
    prompter.Answer({""});
    auto* file = form->findChild<QMenu*>(QStringLiteral("mfile"));
    Press(form.get(), Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }));
    QTest::keyClick(file, Qt::Key_T);
    ASSERT_EQ(prompter.requests.size(), 1u);
    EXPECT_EQ(prompter.requests[0].title, "Quelle auswählen");
    EXPECT_EQ(prompter.requests[0].filter,
              "Alle Dateien (*.*) |*.*|Texturdateien (*.r8) |*.r8|Flugzeugtexturen (*.*af) |*.*af");
}

TEST_F(GermanWindows, MessagesAndOtherWindowsReadGerman)
{
    ASSERT_EQ(QLocale().language(), QLocale::German) << "run under LANG=de_DE.UTF-8";
    // A message the window composes, in the error box.
    prompter.Answer({Put("picture.bmp", TextureToBitmap(TestHeader(), TestTexture()))});
    ASSERT_TRUE(Choose("mTexOpen"));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "Hoppla, das scheint eine BMP-Datei zu sein...");
    EXPECT_EQ(prompter.messages[0].title, "E/A-Fehler");

    ASSERT_TRUE(Choose("mTexView"));
    TextureView* view = form->TextureWindow();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle(), "Texturansicht");
    EXPECT_EQ(view->findChild<QToolButton*>(QStringLiteral("FitWindowButton"))->text(), "Einpassen");
    EXPECT_EQ(view->Readout(), "Kein Bild: Öffnen Sie eine Textur oder eine Bitmap.");
    view->close();

    ASSERT_TRUE(Choose("mAbout"));
    Form2* about = form->About();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "Über...");
    EXPECT_EQ(about->findChild<QPushButton*>(QStringLiteral("Command1"))->text(), "Schließen");
    about->close();
}

// Save as Texture's question and what it tells afterwards, composed below
// the windows, with counts grouped as German groups them.
TEST_F(GermanWindows, SaveAsTextureAsksAndTellsInGerman)
{
    ASSERT_EQ(QLocale().language(), QLocale::German) << "run under LANG=de_DE.UTF-8";
    const PaintedBitmaps painted;
    prompter.Answer({Put("painted.bmp", painted.TrueColour(24, {{0, 0, Colour{1, 2, 3}}})),
                     Put("out.r8", Bytes(5, 'o'))});
    ASSERT_TRUE(Choose("mBMPopen"));
    prompter.textureAnswers = {std::nullopt};  // Enter: Farben angleichen
    ASSERT_TRUE(Choose("mTexSave"));
    ASSERT_EQ(prompter.textureQuestions.size(), 1u);
    EXPECT_EQ(prompter.textureQuestions[0].title, "Als Textur speichern");
    EXPECT_EQ(prompter.textureQuestions[0].question.summary,
              "1 der 65.536 Pixel haben Farben, die der Palette der Header-Vorlage fehlen.");
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].title, "Als Textur speichern");
    EXPECT_EQ(prompter.messages[0].text,
              "Die Textur wurde gespeichert. 1 ihrer 65.536 Pixel hatten Farben, die der Palette der Header-Vorlage "
              "fehlen; jedes bekam die nächste Farbe der Palette.");
}

// Every window groups a count's digits as Save as Texture's sentences do,
// by the language of the texts.
TEST_F(GermanWindows, CountsGroupTheirDigitsAsGermanDoes)
{
    for (const QString& shown : CountsShown())
        EXPECT_TRUE(shown.contains(QStringLiteral("65.536 "))) << shown.toStdString();
}

// Under a locale whose language has no catalogue (here C, which groups no
// digits), the texts are English, and so are their counts.
TEST_F(EnglishWindows, CountsGroupTheirDigitsAsEnglishDoes)
{
    for (const QString& shown : CountsShown())
        EXPECT_TRUE(shown.contains(QStringLiteral("65,536 "))) << shown.toStdString();
}

// English is the first release's texts, whatever catalogues are installed.
TEST_F(EnglishWindows, MenusAndMessagesReadAsTheFirstRelease)
{
    ASSERT_NE(QLocale().language(), QLocale::German) << "run under LANG=C";
    EXPECT_EQ(Captions(), QStringList({"&File", "&Open Texture", "Open &BMP", "&Save as Texture", "Save &as BMP",
                                       "&Quit", "&Aircraft", "&Show aircraft textures", "&Tools",
                                       "&Edit in Paint Program", "Edit &Aircraft in Paint Program", "&Stop Editing",
                                       "E&dits…",
                                       "Open &Recent", "Texture &View", "Export Pa&lette…", "Header &Template…",
                                       "Texture &History…", "&Preferences…", "&Help", "&About..."}));
    prompter.Answer({Put("picture.bmp", TextureToBitmap(TestHeader(), TestTexture()))});
    ASSERT_TRUE(Choose("mTexOpen"));
    EXPECT_EQ(prompter.requests[0].title, "Select Source");
    EXPECT_EQ(prompter.requests[0].filter,
              "All files(*.*) |*.*|Texture files (*.r8) |*.r8|Aircraft Texture Files (*.*af) |*.*af");
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "Oops, that seems to be a BMP file...");
    EXPECT_EQ(prompter.messages[0].title, "I/O Error");
}

}  // namespace
}  // namespace pelvane::testing

// The About box through its real window.
#include <QApplication>
#include <QFontInfo>
#include <QPointer>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "GuiTestSupport.h"
#include "about/Form2.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

// Fixture for the About box tests; it adds a lookup of the box's labels by object name on top of
// WindowTest.
class AboutTest : public WindowTest {
protected:
    // Returns the first QLabel under the box with this object name. When two labels share a name,
    // as the title and its shadow share Label1, their "index" property tells them apart; an index
    // of -1 takes the first match.
    QLabel* Label(Form2* about, const char* name, int index = -1) const
    {
        for (QLabel* label : about->findChildren<QLabel*>(QString::fromLatin1(name)))
            if (index < 0 || label->property("index").toInt() == index)
                return label;
        // A missing label records a non-fatal failure naming it and gives nullptr, so the rest of
        // the test still runs.
        ADD_FAILURE() << name;
        return nullptr;
    }
};

// Installed, the contact line names the folder that holds the README; the
// tests' programs lie in a build tree, where the README is the one of the
// sources.
TEST(ContactLine, NamesTheInstalledDocumentationFolder)
{
    // A temporary folder plays the install prefix; it is removed when the test ends.
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    // ContactLine is handed the bin folder, and the README is looked for in share/doc/pelvane
    // beside it.
    const QString documents = prefix.path() + "/share/doc/pelvane";
    ASSERT_TRUE(QDir().mkpath(documents) && QDir().mkpath(prefix.path() + "/bin"));
    // Without a README there, the line falls back to the same text the box shows in a build tree.
    EXPECT_EQ(ContactLine(prefix.path() + "/bin"), "Questions and bug reports: see README.md")
        << "a folder without the README";
    QFile readme(documents + "/README.md");
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.close();
    EXPECT_EQ(ContactLine(prefix.path() + "/bin"), "README.md: " + documents);
    // A trailing slash on the bin folder must give the same answer.
    EXPECT_EQ(ContactLine(prefix.path() + "/bin/"), "README.md: " + documents);
}

TEST_F(AboutTest, ShowsItsTextsWhereDesigned)
{
    // Opens the box through the menu command named mAbout, as a user would.
    ASSERT_TRUE(Choose("mAbout"));
    Form2* about = form->About();
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    EXPECT_EQ(about->windowTitle(), "About...");
    EXPECT_EQ(about->size(), QSize(382, 175));
    // Equal minimum and maximum sizes keep the box from being resized.
    EXPECT_EQ(about->minimumSize(), about->maximumSize());
    EXPECT_EQ(about->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(about->windowFlags(), Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                                        | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    EXPECT_EQ(about->geometry(), QRect(400, 413, 382, 175));

    // Index 0 is the grey shadow and index 1 the dark red title drawn over it.
    QLabel* shadow = Label(about, "Label1", 0);
    QLabel* title = Label(about, "Label1", 1);
    QLabel* description = Label(about, "Label2");
    QLabel* notice = Label(about, "Label3");
    QLabel* contact = Label(about, "Label4");
    auto* exit = about->findChild<QPushButton*>("Command1");
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(shadow->text(), "FS98 Pelvane 0.1");
    EXPECT_EQ(title->text(), "FS98 Pelvane 0.1");
    EXPECT_EQ(description->text(),
              "A simple converter for Win95, supports long filenames, and uses standard file dialogs for file "
              "selections. Basic bitmap editing functions will  soon be added. ");
    EXPECT_EQ(notice->text(), "Notices: see README.md");
    EXPECT_EQ(contact->text(), "Questions and bug reports: see README.md");
    EXPECT_EQ(exit->text(), "Exit");

    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    EXPECT_EQ(shadow->palette().color(QPalette::WindowText), QColor(96, 96, 96));
    EXPECT_EQ(notice->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    // The dark red title lies 45 twips left of and 30 above its grey shadow.
    struct Place {
        QWidget* widget;
        QRect geometry;
        const char* family;
        double points;
        bool bold, italic;
    };
    // At 15 twips per pixel, the 45 and 30 twips give the title's 3 pixels left and 2 up: (5, 6)
    // against the shadow's (8, 8).
    const Place places[] = {
        {shadow, {8, 8, 377, 33}, "Liberation Serif", 24, true, true},
        {title, {5, 6, 377, 33}, "Liberation Serif", 24, true, true},
        {description, {8, 88, 369, 41}, "Liberation Sans", 8.25, false, false},
        {notice, {8, 43, 244, 22}, "Liberation Sans", 12, true, false},
        {contact, {8, 144, 289, 25}, "Liberation Sans", 9.75, true, false},
        {exit, {320, 144, 57, 25}, "Liberation Sans", 8.25, false, false},
    };
    for (const Place& p : places) {
        // Names the widget and its text, so a failure inside the loop shows which row of the table
        // it came from.
        SCOPED_TRACE(p.widget->objectName().toStdString() + " " + p.widget->property("text").toString().toStdString());
        EXPECT_EQ(p.widget->geometry(), p.geometry);
        // QFontInfo reports the family actually matched, not the one asked for, so this check
        // holds only where Liberation fonts are installed.
        EXPECT_EQ(QFontInfo(p.widget->font()).family(), p.family);
        EXPECT_EQ(p.widget->font().pointSizeF(), p.points);
        EXPECT_EQ(p.widget->font().bold(), p.bold);
        EXPECT_EQ(p.widget->font().italic(), p.italic);
        // The exit button is not a QLabel, so its alignment is not checked.
        if (auto* label = qobject_cast<QLabel*>(p.widget)) {
            EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
        }
    }
    // The description wraps onto three lines, all within its label.
    EXPECT_TRUE(description->wordWrap());
    // The 39 pixels the wrapped text needs at the label's 369 width fit inside its 41-pixel
    // height.
    EXPECT_EQ(description->heightForWidth(369), 39);
}

// What the box looks like: the grey window, the dark red title over its
// grey shadow, the white notice line.
TEST_F(AboutTest, PaintsItsColoursInOrder)
{
    ASSERT_TRUE(Choose("mAbout"));
    Form2* about = form->About();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    // Renders the box into an image without depending on what else is on the screen.
    const QImage shot = about->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(382, 175));
    // QRect's right and bottom are inclusive, so the scan covers every pixel of the area.
    const auto shows = [&shot](const QRect& area, const QColor& colour) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (shot.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    const QColor grey(192, 192, 192);
    EXPECT_EQ(shot.pixelColor(2, 2), grey);
    // Point (370, 20) lies inside the shadow label, so that label's background must be the
    // window's grey too.
    EXPECT_EQ(shot.pixelColor(370, 20), grey) << "the shadow's own background";
    EXPECT_EQ(shot.pixelColor(370, 170), grey);
    // The title's rectangle overlaps most of the shadow's, so one area should show both colours.
    const QRect title = Label(about, "Label1", 1)->geometry();
    EXPECT_TRUE(shows(title, QColor(128, 0, 0))) << "no title";
    EXPECT_TRUE(shows(title, QColor(96, 96, 96))) << "no shadow";
    EXPECT_TRUE(shows(Label(about, "Label3")->geometry(), QColor(255, 255, 255))) << "no notice";
}

TEST_F(AboutTest, OpensOnceWithoutBlockingAndExitCloses)
{
    Choose("mAbout");
    Form2* about = form->About();
    ASSERT_NE(about, nullptr);
    // A modeless box lets the main window keep taking commands, which the texture opening below
    // relies on.
    EXPECT_FALSE(about->isModal());
    Choose("mAbout");
    EXPECT_EQ(form->About(), about);
    // Choosing About again must reuse the open box, leaving exactly one Form2 under the main
    // window.
    EXPECT_EQ(form->findChildren<Form2*>().size(), 1);

    // The main window still takes commands while the About box is open.
    const std::string texture = Put("a.r8", TestTexture());
    prompter.Answer({texture});
    Choose("mTexOpen");
    EXPECT_EQ(CurrentPath(), texture);

    QTest::mouseClick(about->findChild<QPushButton*>("Command1"), Qt::LeftButton);
    // Flushes deferred deletions so the box closed by Exit is gone before About() is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->About(), nullptr);
    Choose("mAbout");
    EXPECT_NE(form->About(), nullptr);
}

// The About box from the keyboard, with real key presses, as a dialog
// answers them: its button has the focus, Enter or Space presses it, and
// Escape closes the box without it.
TEST_F(AboutTest, EnterOrSpacePressesExitAndEscapeCloses)
{
    // Each key gets a freshly opened box, since the previous one was closed and deleted.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        ASSERT_TRUE(Choose("mAbout"));
        QPointer<Form2> about = form->About();
        ASSERT_TRUE(about && QTest::qWaitForWindowExposed(about));
        auto* exit = about->findChild<QPushButton*>("Command1");
        int pressed = 0;
        // Counts presses of Exit, so Escape can be shown to close the box without pressing it.
        QObject::connect(exit, &QPushButton::clicked, [&pressed] { ++pressed; });
        // Making the box the active window gives it keyboard focus, so the key reaches its focused
        // button.
        QApplication::setActiveWindow(about);
        EXPECT_EQ(QApplication::focusWidget(), exit);
        Press(exit, key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(about.isNull());
        EXPECT_EQ(pressed, key == Qt::Key_Escape ? 0 : 1);
        EXPECT_EQ(form->About(), nullptr);
    }
}

}  // namespace

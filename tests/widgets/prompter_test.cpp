// The real Qt prompter: the file dialog and message box it shows for each
// request, answered by a timer that finds the open dialog.
#include <functional>
#include <map>
#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "BitmapWriter.h"
#include "GuiTestSupport.h"
#include "core/HeaderTemplate.h"
#include "widgets/PixelCanvas.h"
#include "widgets/Prompter.h"
#include "widgets/TextureQuestionBox.h"

using namespace pelvane;
using pelvane::testing::TempFolder;
using pelvane::testing::WriteFile;

namespace {

// Runs `answer` on the modal dialog of type T once `show` has opened it.
// A dialog that does not open fails the test; one left open is closed, so
// that a fault cannot hang the suite.
template <class T> void WhileOpen(const std::function<void()>& show, const std::function<void(T*)>& answer)
{
    // Tests QtPrompter by letting it open real Qt dialogs and answering them from inside their
    // modal loops. WhileOpen arms a zero-delay single-shot timer and then calls the prompting
    // function. The timer fires once the dialog's own event loop runs, finds the active modal
    // widget, and passes it to a test lambda that reads what it shows and then accepts, rejects or
    // clicks through it. The file dialog cases check how a filter string of description and
    // pattern pairs becomes Qt name filters, a default suffix and an added extension. The message,
    // question, texture and text boxes are checked for their captions and for the answer each key
    // or click returns.
    bool answered = false;
    // A timer of this scope: if `show` opens nothing, it cannot fire later.
    QTimer timer;
    // Single shot, so the answer runs once even if the dialog stays open or a second one opens
    // after it.
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        answered = true;
        // While its exec loop runs, the dialog opened by show() is the active modal widget; a
        // modal widget of any other kind makes the cast give null.
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog of the expected kind is open";
            // Whatever else is modal is closed, so that show() returns and the test goes on
            // instead of waiting for input.
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        answer(dialog);
        // The answer must close the dialog itself; rejecting it here still lets show() return so
        // the suite goes on.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the answer left the dialog open";
            dialog->reject();
        }
    });
    // Started before show(), because show() blocks in the dialog's own event loop, and that is
    // where a zero-delay timer gets to fire.
    timer.start(0);
    show();
    // If show() returned without running an event loop, the timer never fired; it is destroyed
    // with this scope and so cannot fire into a later test.
    EXPECT_TRUE(answered) << "the call returned before its dialog opened";
}

class PrompterTest : public ::testing::Test {
protected:
    // Absolute path of a name in the temporary folder, the form in which ChooseFile's results are
    // compared.
    QString Path(const char* name) const { return QString::fromStdString(folder / name); }

    TempFolder folder;
    // Parent given to every dialog; each dialog's parentWidget is checked against it.
    QWidget owner;
    QtPrompter prompter;
};

// What the dialog showed, read while it was open.
struct Shown {
    QFileDialog::AcceptMode acceptMode;
    QFileDialog::FileMode fileMode;
    QStringList nameFilters;
    QStringList filterChoices;  // the filter box's entries, as the user sees them
    QString title;
    QString folder;
    QStringList selected;
    bool hidesFilterDetails;
    QWidget* parent;
};

// Copies the dialog's settings while it is open. The filter combo is looked up by the object name
// of Qt's own dialog widget; if it is not found, the list stays empty and the filter-choice check
// fails.
Shown Read(QFileDialog* dialog)
{
    QStringList choices;
    if (auto* box = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < box->count(); ++i)
            choices << box->itemText(i);
    return {dialog->acceptMode(),
            dialog->fileMode(),
            dialog->nameFilters(),
            choices,
            dialog->windowTitle(),
            dialog->directory().absolutePath(),
            dialog->selectedFiles(),
            dialog->testOption(QFileDialog::HideNameFilterDetails),
            dialog->parentWidget()};
}

// The five requests the main window makes, with a folder and a name kept
// from an earlier use; each dialog is shown and cancelled.
TEST_F(PrompterTest, EachFileDialogIsSetUpFromItsRequest)
{
    using Kind = FileDialogRequest::Kind;
    // Existing files, so that an Open dialog in ExistingFile mode can preselect the kept names.
    WriteFile(folder / "a.r8", {1});
    WriteFile(folder / "a.bmp", {1});
    struct Case {
        FileDialogRequest request;
        QFileDialog::AcceptMode acceptMode;
        QFileDialog::FileMode fileMode;
        QStringList nameFilters;
        QStringList filterChoices;
    };
    // A filter is a chain of description |pattern pairs; the trailing bar after All files' pattern
    // lets another pair be appended directly, while the others need a bar added between them.
    const QString all = QStringLiteral("All files(*.*) |*.*|");
    const QString texture = QStringLiteral("Texture files (*.r8) |*.r8");
    const QString aircraft = QStringLiteral("Aircraft Texture Files (*.*af) |*.*af");
    const QString bitmap = QStringLiteral("Bitmap files (*.bmp) |*.bmp");
    const QString source = QStringLiteral("Select Source"), saveAs = QStringLiteral("Save as");
    const QString here = QString::fromStdString(folder.path());
    // Each expected name filter adds its patterns in brackets, with an upper-case copy of each
    // extension so both cases are listed, and *.* becomes * so names without a dot show too. The
    // filter box lists only the descriptions, because filter details are hidden.
    const Case cases[] = {
        {{"CommonDialog1", Kind::Open, source, all + texture + u'|' + aircraft, here, "a.r8"},
         QFileDialog::AcceptOpen,
         QFileDialog::ExistingFile,
         {"All files(*.*) (*)", "Texture files (*.r8) (*.r8 *.R8)", "Aircraft Texture Files (*.*af) (*.*af *.*AF)"},
         {"All files(*.*)", "Texture files (*.r8)", "Aircraft Texture Files (*.*af)"}},
        {{"CommonDialog1", Kind::Open, source, bitmap, here, "a.bmp"},
         QFileDialog::AcceptOpen,
         QFileDialog::ExistingFile,
         {"Bitmap files (*.bmp) (*.bmp *.BMP)"},
         {"Bitmap files (*.bmp)"}},
        {{"CommonDialog2", Kind::Save, saveAs, all + texture, here, "new.r8"},
         QFileDialog::AcceptSave,
         QFileDialog::AnyFile,
         {"All files(*.*) (*)", "Texture files (*.r8) (*.r8 *.R8)"},
         {"All files(*.*)", "Texture files (*.r8)"}},
        {{"CommonDialog2", Kind::Save, saveAs, all + bitmap, here, "new.bmp"},
         QFileDialog::AcceptSave,
         QFileDialog::AnyFile,
         {"All files(*.*) (*)", "Bitmap files (*.bmp) (*.bmp *.BMP)"},
         {"All files(*.*)", "Bitmap files (*.bmp)"}},
        {{"CommonDialog1", Kind::Open, source, aircraft, here, "a.r8"},
         QFileDialog::AcceptOpen,
         QFileDialog::ExistingFile,
         {"Aircraft Texture Files (*.*af) (*.*af *.*AF)"},
         {"Aircraft Texture Files (*.*af)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.filter.toStdString());
        Shown shown{};
        QString chosen = QStringLiteral("not asked");
        // chosen starts as a sentinel, so the empty result below proves that ChooseFile returned
        // after the reject.
        WhileOpen<QFileDialog>([&] { chosen = prompter.ChooseFile(&owner, c.request); },
                               [&](QFileDialog* dialog) {
                                   shown = Read(dialog);
                                   dialog->reject();
                               });
        // A cancelled dialog gives an empty string.
        EXPECT_EQ(chosen, "");
        EXPECT_EQ(shown.acceptMode, c.acceptMode);
        EXPECT_EQ(shown.fileMode, c.fileMode);
        EXPECT_EQ(shown.nameFilters, c.nameFilters);
        EXPECT_EQ(shown.filterChoices, c.filterChoices);
        EXPECT_TRUE(shown.hidesFilterDetails);
        EXPECT_EQ(shown.title, c.request.title);
        EXPECT_EQ(shown.folder, here);
        // The kept name is preselected inside the kept folder, as a full path.
        EXPECT_EQ(shown.selected, QStringList{here + u'/' + c.request.fileName});
        EXPECT_EQ(shown.parent, &owner);
    }
}

TEST_F(PrompterTest, TheFirstUseStartsWithNoNameChosen)
{
    // An empty kept name, as on the first use of the command.
    FileDialogRequest request{"CommonDialog2", FileDialogRequest::Kind::Save, "Save as", "Bitmap files (*.bmp) |*.bmp",
                              QString::fromStdString(folder.path()), ""};
    Shown shown{};
    WhileOpen<QFileDialog>([&] { prompter.ChooseFile(&owner, request); },
                           [&](QFileDialog* dialog) {
                               shown = Read(dialog);
                               dialog->reject();
                           });
    EXPECT_EQ(shown.folder.toStdString(), folder.path());
    // A save dialog offers the folder itself until a name is typed.
    EXPECT_EQ(shown.selected, QStringList{QString::fromStdString(folder.path())});
}

// Enter in the name box takes the name the dialog was given, as a user
// who agrees with it does; a typed name is taken as typed.
TEST_F(PrompterTest, AcceptedDialogsGiveTheChosenPath)
{
    // Open mode accepts only an existing file, so the kept name must be on disk.
    WriteFile(folder / "plane.0af", {1});
    using Kind = FileDialogRequest::Kind;
    struct Case {
        Kind kind;
        const char* kept;   // the name the request carries
        const char* typed;  // what the user types over it, or nullptr
        const char* chosen;
    };
    const Case cases[] = {
        {Kind::Open, "plane.0af", nullptr, "plane.0af"},
        {Kind::Save, "new.r8", nullptr, "new.r8"},
        {Kind::Save, "new.r8", "other.bmp", "other.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // The only filter is All files, so none of these names gains an extension.
        const FileDialogRequest request{"CommonDialog1", c.kind, "Title", "All files(*.*) |*.*|",
                                        QString::fromStdString(folder.path()), c.kept};
        QString chosen;
        WhileOpen<QFileDialog>([&] { chosen = prompter.ChooseFile(&owner, request); },
                               [&](QFileDialog* dialog) {
                                   auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                                   ASSERT_NE(name, nullptr);
                                   if (c.typed)
                                       name->setText(QString::fromLatin1(c.typed));
                                   // Return in the name box accepts the dialog with whatever name
                                   // the box then holds.
                                   QTest::keyClick(name, Qt::Key_Return);
                               });
        EXPECT_EQ(chosen, Path(c.chosen));
    }
}

// A save dialog shows first the filter that fits the name it proposes; a
// name typed without an extension gets the shown filter's, and under "All
// files" nothing is added. The user may choose another filter first.
TEST_F(PrompterTest, SaveDialogsAddTheShownFiltersExtension)
{
    const QString bitmaps = QStringLiteral("All files(*.*) |*.*|Bitmap files (*.bmp) |*.bmp");
    const QString textures = QStringLiteral("All files(*.*) |*.*|Texture files (*.r8) |*.r8");
    // As the filter box shows them.
    const QString all = QStringLiteral("All files(*.*)");
    const QString bmp = QStringLiteral("Bitmap files (*.bmp)");
    const QString r8 = QStringLiteral("Texture files (*.r8)");
    struct Case {
        QString filter;
        const char* proposed;
        Qt::Key choose;     // a key pressed in the filter box first, or none
        const char* typed;  // the name typed over the proposal, or nullptr
        QString shown;      // the filter shown when the name is accepted
        const char* chosen;
    };
    // Trace: with the texture filters and plane.0af proposed, no filter's extension fits, so All
    // files is shown and nothing is added. Pressing Down moves to Texture files, and mine becomes
    // mine.r8. With plane.r8 proposed, Texture files is shown, but other.0af already has an
    // extension and is kept.
    const Case cases[] = {
        {bitmaps, "plane.0af.bmp", Qt::Key_unknown, nullptr, bmp, "plane.0af.bmp"},
        {bitmaps, "plane.0af.bmp", Qt::Key_unknown, "mine", bmp, "mine.bmp"},
        {bitmaps, "plane.0af.bmp", Qt::Key_Up, "mine", all, "mine"},
        {textures, "plane.0af", Qt::Key_unknown, nullptr, all, "plane.0af"},
        {textures, "plane.0af", Qt::Key_unknown, "mine", all, "mine"},
        {textures, "plane.0af", Qt::Key_Down, "mine", r8, "mine.r8"},
        {textures, "plane.r8", Qt::Key_unknown, "other.0af", r8, "other.0af"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.proposed) + " " + (c.typed ? c.typed : "-"));
        const FileDialogRequest request{"CommonDialog2", FileDialogRequest::Kind::Save, "Save as", c.filter,
                                        QString::fromStdString(folder.path()), c.proposed};
        QString chosen, shown;
        WhileOpen<QFileDialog>([&] { chosen = prompter.ChooseFile(&owner, request); },
                               [&](QFileDialog* dialog) {
                                   // Key_unknown means no filter change; Up from Bitmap files
                                   // moves to All files, Down from All files to Texture files.
                                   if (c.choose != Qt::Key_unknown)
                                       QTest::keyClick(dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")),
                                                       c.choose);
                                   auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                                   ASSERT_NE(name, nullptr);
                                   if (c.typed)
                                       name->setText(QString::fromLatin1(c.typed));
                                   // Read before Return, because accepting the dialog closes it.
                                   shown = dialog->selectedNameFilter();
                                   QTest::keyClick(name, Qt::Key_Return);
                               });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(chosen, Path(c.chosen));
    }
}

// Export Palette's dialog: the name always ends in the extension of one
// of the filters, the one typed whatever filter is shown ("ours.pal" under
// GIMP's is a JASC palette), else the shown filter's; the Save commands'
// names get an extension only when typed without one.
TEST_F(PrompterTest, ASaveDialogCanEndTheNameInTheChosenFiltersExtension)
{
    // Three filters, each with one extension; filterChosen counts Down presses from the first of
    // them.
    const QString filter = QStringLiteral("GIMP palette (*.gpl) |*.gpl|JASC palette (*.pal) |*.pal|"
                                          "Adobe colour table (*.act) |*.act");
    using Extension = FileDialogRequest::Extension;
    struct Case {
        Extension extension;
        int filterChosen;
        const char* typed;
        const char* chosen;
    };
    // With FromFilter, a name already ending in any filter's extension, in either case, is kept,
    // and any other name gets the shown filter's extension, so ours.txt under GIMP becomes
    // ours.txt.gpl. With AsTyped, only a name without an extension gains one.
    const Case cases[] = {
        {Extension::FromFilter, 1, "ours", "ours.pal"},
        {Extension::FromFilter, 2, "ours.act", "ours.act"},
        {Extension::FromFilter, 0, "ours.pal", "ours.pal"},
        {Extension::FromFilter, 1, "ours.ACT", "ours.ACT"},
        {Extension::FromFilter, 0, "ours.txt", "ours.txt.gpl"},
        {Extension::AsTyped, 1, "ours", "ours.pal"},
        {Extension::AsTyped, 0, "ours.pal", "ours.pal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        FileDialogRequest request{"CommonDialog2", FileDialogRequest::Kind::Save, "Export Palette", filter,
                                  QString::fromStdString(folder.path()), ""};
        // extension is not among the six fields the initializer lists, so it is assigned here.
        request.extension = c.extension;
        QString chosen;
        WhileOpen<QFileDialog>([&] { chosen = prompter.ChooseFile(&owner, request); },
                               [&](QFileDialog* dialog) {
                                   auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                                   auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                                   ASSERT_TRUE(types && name);
                                   // Chosen as a user chooses it, with the keys.
                                   for (int i = 0; i < c.filterChosen; ++i)
                                       QTest::keyClick(types, Qt::Key_Down);
                                   // The name box is set directly, replacing the empty proposal.
                                   name->setText(QString::fromLatin1(c.typed));
                                   QTest::keyClick(name, Qt::Key_Return);
                               });
        EXPECT_EQ(chosen, Path(c.chosen));
    }
}

// DefaultSuffix takes a filter index. *.* and *.*af give no suffix, *.r8 gives r8, a list of two
// patterns gives the first one's extension, and an index past the last filter gives an empty
// string.
TEST(DefaultSuffix, OnlyAPatternOfOneExtensionGivesOne)
{
    const QString filter = QStringLiteral("All files(*.*) |*.*|Texture files (*.r8) |*.r8|Aircraft Texture Files "
                                          "(*.*af) |*.*af|Two (*.a;*.b) |*.a;*.b");
    EXPECT_EQ(DefaultSuffix(filter, 0), "");
    EXPECT_EQ(DefaultSuffix(filter, 1), "r8");
    EXPECT_EQ(DefaultSuffix(filter, 2), "");
    EXPECT_EQ(DefaultSuffix(filter, 3), "a");
    EXPECT_EQ(DefaultSuffix(filter, 4), "");
}

TEST(FilterExtension, OnlyAPatternOfOneExtensionIsAdded)
{
    // All files comes last here, at index 2, so it is the one index that adds nothing.
    const QString filter = QStringLiteral("GIMP palette (*.gpl) |*.gpl|JASC palette (*.pal) |*.pal|All files(*.*) |*.*");
    struct Case {
        QString name;
        qsizetype index;
        QString result;
    };
    // Case is ignored when checking an existing extension, so ours.GPL is kept. Under GIMP,
    // ours.pal is kept because it ends in another filter's extension. ours.txt matches none, so
    // .gpl is appended. Index 2, All files, and index -1 leave the name alone.
    const Case cases[] = {
        {"/p/ours", 0, "/p/ours.gpl"},    {"/p/ours", 1, "/p/ours.pal"},     {"/p/ours.gpl", 0, "/p/ours.gpl"},
        {"/p/ours.GPL", 0, "/p/ours.GPL"}, {"/p/ours.pal", 0, "/p/ours.pal"},
        {"/p/ours.txt", 0, "/p/ours.txt.gpl"}, {"/p/ours", 2, "/p/ours"},
        {"/p/ours", -1, "/p/ours"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithFilterExtension(c.name, filter, c.index), c.result) << c.name.toStdString() << " " << c.index;
}

TEST(NameFilters, ShowTheDescriptionsAndMatchEveryFile)
{
    // Each pattern gains an upper-case twin unless it is already upper case, as *.B is. A
    // semicolon list becomes space-separated, and *.* becomes *. An empty filter, or a description
    // with no pattern, gives no filters.
    const std::pair<QString, QStringList> cases[] = {
        {"All files(*.*) |*.*|Texture files (*.r8) |*.r8|Aircraft Texture Files (*.*af) |*.*af",
         {"All files(*.*) (*)", "Texture files (*.r8) (*.r8 *.R8)", "Aircraft Texture Files (*.*af) (*.*af *.*AF)"}},
        {"Bitmap files (*.bmp) |*.bmp", {"Bitmap files (*.bmp) (*.bmp *.BMP)"}},
        {"Two (*.a;*.B) |*.a;*.B", {"Two (*.a;*.B) (*.a *.A *.B)"}},
        {"", {}},
        {"Lonely description", {}},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(NameFilters(filter), expected) << filter.toStdString();
}

TEST_F(PrompterTest, MessageBoxHasTheTextTitleAndOneOkButtonOnly)
{
    // Copied out while the box is open, since it is not read again after the call returns.
    struct Box {
        QString text, title;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        int buttonCount;
        QWidget* parent;
    } shown{};
    // Set only after ShowMessage returns, so that it proves the call blocks until the box is
    // closed.
    bool returned = false;
    WhileOpen<QMessageBox>(
        [&] {
            prompter.ShowMessage(&owner, "Error 2: Cannot read \"x\": No such file or directory", "I/O Error");
            returned = true;
        },
        [&](QMessageBox* box) {
            shown = {box->text(), box->windowTitle(), box->icon(), box->standardButtons(),
                     static_cast<int>(box->buttons().size()), box->parentWidget()};
            EXPECT_FALSE(returned) << "the call returned before the box was closed";
            // Clicks OK if there is one; otherwise the box is rejected so that the call still
            // returns, and the button checks below fail.
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                box->reject();
        });
    EXPECT_TRUE(returned);
    EXPECT_EQ(shown.text, "Error 2: Cannot read \"x\": No such file or directory");
    EXPECT_EQ(shown.title, "I/O Error");
    EXPECT_EQ(shown.icon, QMessageBox::NoIcon);
    EXPECT_EQ(shown.buttons, QMessageBox::Ok);
    EXPECT_EQ(shown.buttonCount, 1);
    EXPECT_EQ(shown.parent, &owner);
}

// The question box as the user meets it: its text, title and buttons,
// with no icon; Enter chooses the default button, Escape the last
// one (Cancel), a click the button clicked.
TEST_F(PrompterTest, QuestionBoxGivesTheButtonChosenByEnterEscapeOrAClick)
{
    // Captions in display order; Ask returns the index of the chosen one.
    const QStringList buttons = {"Match colours", "Match and dither", "Cancel"};
    struct Case {
        const char* name;
        int defaultButton;
        std::function<void(QMessageBox*)> answer;
        int chosen;
    };
    // Makes an answer that presses one key on the box.
    const auto key = [](Qt::Key k) { return [k](QMessageBox* box) { QTest::keyClick(box, k); }; };
    // Return and Enter both give the default button's index; Escape gives the last index, 2,
    // whatever the default.
    const Case cases[] = {
        {"Enter, the first the default", 0, key(Qt::Key_Return), 0},
        {"Enter, the last the default", 2, key(Qt::Key_Enter), 2},
        {"Escape", 0, key(Qt::Key_Escape), 2},
        {"a click on the second",
         0,
         [](QMessageBox* box) {
             for (QAbstractButton* button : box->buttons())
                 if (button->text() == "Match and dither")
                     QTest::mouseClick(button, Qt::LeftButton);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shownButtons;
        QString text, title;
        QMessageBox::Icon icon{};
        // Starts outside the range 0 to 2 that the cases expect, so a result that is never
        // assigned is caught.
        int chosen = -2;
        WhileOpen<QMessageBox>(
            [&] { chosen = prompter.Ask(&owner, "5 of the 8 pixels ...", "Save as Texture", buttons, c.defaultButton); },
            [&](QMessageBox* box) {
                text = box->text();
                title = box->windowTitle();
                icon = box->icon();
                for (QAbstractButton* button : box->buttons())
                    shownButtons << button->text();
                c.answer(box);
            });
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(text, "5 of the 8 pixels ...");
        EXPECT_EQ(title, "Save as Texture");
        EXPECT_EQ(icon, QMessageBox::NoIcon);
        // Sorted, because the box may lay its buttons out in its own order; only the set of
        // captions is compared.
        shownButtons.sort();
        EXPECT_EQ(shownButtons, (QStringList{"Cancel", "Match and dither", "Match colours"}));
    }
}

// Save as Texture's questions carry answers, not captions: each answer has
// its button, Enter gives the first (the one that can never write a wrong
// texture), and Escape gives Cancel.
TEST_F(PrompterTest, TextureQuestionsGiveTheAnswerOfTheButtonChosen)
{
    // Enter gives the first answer listed: MatchColours here, and Cancel in the two questions
    // below.
    const TextureQuestion colours{.summary = "1 of the 8 pixels ...",
                                  .text = "1 of the 8 pixels ... Match colours ...",
                                  .answers = {TextureAnswer::MatchColours, TextureAnswer::MatchAndDither,
                                              TextureAnswer::KeepNumbers, TextureAnswer::Cancel}};
    const TextureQuestion pixels{.summary = "The bitmap's pixels ...",
                                 .text = "The bitmap's pixels ... Save Anyway ...",
                                 .answers = {TextureAnswer::Cancel, TextureAnswer::AcceptDamaged},
                                 .kind = TextureQuestion::Kind::PixelsMissing};
    const TextureQuestion size{.summary = "This bitmap is 128 \u00D7 128 pixels; ...",
                               .text = "This bitmap is 128 \u00D7 128 pixels; ... Save at ...",
                               .answers = {TextureAnswer::Cancel, TextureAnswer::OwnSize},
                               .width = 128,
                               .height = 128,
                               .kind = TextureQuestion::Kind::OtherSize};
    const auto key = [](Qt::Key k) { return [k](QMessageBox* box) { QTest::keyClick(box, k); }; };
    const auto click = [](const QString& caption) {
        return [caption](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons())
                if (button->text() == caption)
                    QTest::mouseClick(button, Qt::LeftButton);
        };
    };
    const QStringList colourButtons{"Cancel", "Keep numbers", "Match and dither", "Match colours"};
    const QStringList pixelButtons{"Cancel", "Save Anyway"};
    const QStringList sizeButtons{"Cancel", QStringLiteral("Save at 128 \u00D7 128")};
    const struct {
        const char* name;
        // Held by reference; the questions and button lists are locals that outlive the cases
        // array.
        const TextureQuestion& question;
        std::function<void(QMessageBox*)> answer;
        TextureAnswer chosen;
        const QStringList& buttons;  // sorted
    } cases[] = {
        {"colours, Enter", colours, key(Qt::Key_Return), TextureAnswer::MatchColours, colourButtons},
        {"colours, Escape", colours, key(Qt::Key_Escape), TextureAnswer::Cancel, colourButtons},
        {"colours, Match and dither", colours, click("Match and dither"), TextureAnswer::MatchAndDither, colourButtons},
        {"colours, Keep numbers", colours, click("Keep numbers"), TextureAnswer::KeepNumbers, colourButtons},
        {"pixels, Enter", pixels, key(Qt::Key_Return), TextureAnswer::Cancel, pixelButtons},
        {"pixels, Escape", pixels, key(Qt::Key_Escape), TextureAnswer::Cancel, pixelButtons},
        {"pixels, Save Anyway", pixels, click("Save Anyway"), TextureAnswer::AcceptDamaged, pixelButtons},
        {"size, Enter", size, key(Qt::Key_Return), TextureAnswer::Cancel, sizeButtons},
        {"size, Escape", size, key(Qt::Key_Escape), TextureAnswer::Cancel, sizeButtons},
        {"size, Cancel", size, click("Cancel"), TextureAnswer::Cancel, sizeButtons},
        {"size, Save at 128 x 128", size, click(QStringLiteral("Save at 128 \u00D7 128")), TextureAnswer::OwnSize,
         sizeButtons},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shownButtons;
        QString text, title;
        TextureAnswer chosen{};
        WhileOpen<QMessageBox>([&] { chosen = prompter.AskTexture(&owner, c.question, "Save as Texture"); },
                               [&](QMessageBox* box) {
                                   text = box->text();
                                   title = box->windowTitle();
                                   for (QAbstractButton* button : box->buttons())
                                       shownButtons << button->text();
                                   c.answer(box);
                               });
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(text, QString::fromStdString(c.question.text));
        EXPECT_EQ(title, "Save as Texture");
        shownButtons.sort();
        EXPECT_EQ(shownButtons, c.buttons);
    }
}

// An 8-bit bitmap of greys running across and down, which the template's
// palette has only sixteen of: every answer makes another texture.
Bytes GreyRamps()
{
    // All 256 greys in index order, so index v is grey v.
    pelvane::testing::BitmapLayout layout;
    // An unsigned char cannot pass 255, so the loop ends on break; ++ would wrap it to 0 and never
    // stop.
    for (unsigned char v = 0;; ++v) {
        layout.palette.push_back({v, v, v});
        if (v == 255)
            break;
    }
    pelvane::testing::Picture picture(256, Bytes(256));
    for (std::size_t y = 0; y < 256; ++y)
        for (std::size_t x = 0; x < 256; ++x)
            picture[y][x] = static_cast<unsigned char>((x + y / 2) % 256);
    return pelvane::testing::Bitmap(layout, picture);
}

// Searches every child push button by caption; when none matches, it records a failure and returns
// null.
QPushButton* ButtonOf(QWidget* box, const QString& caption)
{
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->text() == caption)
            return button;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

// The texture's colours, top row first, as the preview shows them.
QImage ColoursOf(const Bytes& texture, const std::vector<Colour>& palette)
{
    QImage colours(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Texture rows are stored bottom-up, 256 bytes each, so image row y reads texture row
            // 255 - y, and each byte indexes the palette.
            const Colour c = palette[texture[static_cast<std::size_t>(255 - y) * 256 + static_cast<std::size_t>(x)]];
            colours.setPixel(x, y, qRgb(c.red, c.green, c.blue));
        }
    return colours;
}

// The colours question shows what each answer makes before it is given:
// each tab's picture is the texture that answer then writes, and Enter
// still gives Match colours, Escape Cancel.
TEST_F(PrompterTest, ThePreviewShowsTheTexturesTheAnswersWrite)
{
    const HeaderTemplate headerTemplate(pelvane::testing::TestHeader(), "header2");
    const Bytes image = GreyRamps();
    const auto click = [](const QString& caption) {
        return [caption](TextureQuestionBox* box) { QTest::mouseClick(ButtonOf(box, caption), Qt::LeftButton); };
    };
    const auto key = [](Qt::Key k) { return [k](TextureQuestionBox* box) { QTest::keyClick(box, k); }; };
    const struct {
        const char* name;
        std::function<void(TextureQuestionBox*)> answer;
        TextureAnswer chosen;
    } cases[] = {
        {"Enter", key(Qt::Key_Return), TextureAnswer::MatchColours},
        {"Match and dither", click("Match and dither"), TextureAnswer::MatchAndDither},
        {"Keep numbers", click("Keep numbers"), TextureAnswer::KeepNumbers},
        {"Escape", key(Qt::Key_Escape), TextureAnswer::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<TextureAnswer, QImage> shown;
        QImage painted, marked;
        TextureAnswer firstShown{};
        QStringList buttons;
        TextureAnswer chosen{};
        TextureResult result;
        WhileOpen<TextureQuestionBox>(
            [&] {
                // SaveAsTexture asks its question through the callback; the callback hands it to
                // the prompter, records the answer and returns it for SaveAsTexture to act on.
                result = SaveAsTexture(image, headerTemplate, nullptr, [&](const TextureQuestion& question) {
                    chosen = prompter.AskTexture(&owner, question, "Save as Texture");
                    return chosen;
                });
            },
            [&](TextureQuestionBox* box) {
                EXPECT_EQ(box->windowTitle(), "Save as Texture");
                for (QPushButton* button : box->findChildren<QPushButton*>())
                    buttons << button->text();
                // Read before any Show call, to check which answer the box opens on.
                firstShown = box->Shown();
                for (const TextureAnswer answer :
                     {TextureAnswer::MatchColours, TextureAnswer::MatchAndDither, TextureAnswer::KeepNumbers}) {
                    box->Show(answer);
                    // A preview may not be ready at once; qWaitFor runs events until ShownIsReady
                    // reports it, and only then is the canvas read.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return box->ShownIsReady(); }));
                    shown[answer] = box->Canvas()->Picture();
                }
                // Under Cancel the canvas shows the bitmap as painted, the basis for the marking
                // checks below.
                box->Show(TextureAnswer::Cancel);
                painted = box->Canvas()->Picture();
                // Looked up by object name; marked is read straight after, so checking the box
                // must redraw the canvas at once.
                box->findChild<QCheckBox*>("MarkLacking")->setChecked(true);
                marked = box->Canvas()->Picture();
                // The box is returned to Match colours before the case's answer is given.
                box->Show(TextureAnswer::MatchColours);
                c.answer(box);
            });
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(firstShown, TextureAnswer::MatchColours);
        EXPECT_EQ(buttons, (QStringList{"Match colours", "Match and dither", "Keep numbers", "Cancel"}));
        ASSERT_EQ(shown.size(), 3u);
        // Three different textures, so that each comparison below says something.
        EXPECT_NE(shown[TextureAnswer::MatchColours], shown[TextureAnswer::MatchAndDither]);
        EXPECT_NE(shown[TextureAnswer::MatchColours], shown[TextureAnswer::KeepNumbers]);
        // Marked, the greys the palette lacks stay as painted; black, which
        // it has, is muted.
        EXPECT_EQ(painted.pixel(0, 0), qRgb(0, 0, 0));
        // Black is in the palette, so marking changes it; grey 1 is not, so it stays as painted.
        EXPECT_NE(marked.pixel(0, 0), painted.pixel(0, 0));
        EXPECT_EQ(painted.pixel(1, 0), qRgb(1, 1, 1));
        EXPECT_EQ(marked.pixel(1, 0), painted.pixel(1, 0));
        // Cancel makes no texture, only a refusal, so there is nothing to compare.
        if (c.chosen == TextureAnswer::Cancel) {
            EXPECT_EQ(result.refusal, TextureResult::Refusal::Cancelled);
            continue;
        }
        ASSERT_TRUE(result.Made());
        // The written texture, coloured through the template's palette, must equal the preview
        // shown for the chosen answer, whether Enter or a click chose it.
        EXPECT_EQ(ColoursOf(result.texture, headerTemplate.Palette()), shown[c.chosen]);
    }
}

// Enter in the zoom control picks the zoom; it saves nothing. Enter on a
// button still answers.
TEST_F(PrompterTest, EnterInTheZoomControlDoesNotAnswer)
{
    const HeaderTemplate headerTemplate(pelvane::testing::TestHeader(), "header2");
    TextureAnswer chosen{};
    bool stillOpen = false;
    int zoom = 0;
    WhileOpen<TextureQuestionBox>(
        [&] {
            SaveAsTexture(GreyRamps(), headerTemplate, nullptr, [&](const TextureQuestion& question) {
                return chosen = prompter.AskTexture(&owner, question, "Save as Texture");
            });
        },
        [&](TextureQuestionBox* box) {
            // Down moves the zoom to index 1; Return and Enter pressed in the combo must not reach
            // the box's default button.
            auto* zoomBox = box->findChild<QComboBox*>("PreviewZoom");
            zoomBox->setFocus();
            QTest::keyClick(zoomBox, Qt::Key_Down);
            QTest::keyClick(zoomBox, Qt::Key_Return);
            QTest::keyClick(zoomBox, Qt::Key_Enter);
            // Read before the button press closes the box.
            stillOpen = box->isVisible();
            zoom = zoomBox->currentIndex();
            // Focus is moved to the button, so that Return goes to it.
            ButtonOf(box, "Match colours")->setFocus();
            QTest::keyClick(ButtonOf(box, "Match colours"), Qt::Key_Return);
        });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(zoom, 1);
    EXPECT_EQ(chosen, TextureAnswer::MatchColours);
}

// The text box gives the text as edited, and nothing when cancelled.
TEST_F(PrompterTest, TextBoxGivesTheTextOrNothingWhenCancelled)
{
    // An optional, so that a cancel, nullopt, is told apart from an accepted empty text.
    std::optional<QString> given;
    QString label;
    WhileOpen<QInputDialog>([&] { given = prompter.AskText(&owner, "Preferences", "Paint program", "gimp"); },
                            [&](QInputDialog* box) {
                                label = box->labelText();
                                EXPECT_EQ(box->windowTitle(), "Preferences");
                                EXPECT_EQ(box->textValue(), "gimp");
                                // Replaces the initial text gimp, which the box was shown with.
                                box->setTextValue("kolourpaint");
                                QTest::keyClick(box, Qt::Key_Return);
                            });
    EXPECT_EQ(given, QString("kolourpaint"));
    EXPECT_EQ(label, "Paint program");
    WhileOpen<QInputDialog>([&] { given = prompter.AskText(&owner, "Preferences", "Paint program", "gimp"); },
                            [&](QInputDialog* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(given, std::nullopt);
}

}  // namespace

/*
 * The main window: a picture box showing the workspace's current document, a status strip, menus
 * built from one table, and two CommonDialog objects, CommonDialog1 for opening and CommonDialog2
 * for saving. Menu commands run through RunCommand, which reports a thrown FailureCode through the
 * prompter; opening goes through OpenBitmapWith too, which turns bitmap failures into a message.
 * The workspace drives the window back: documentChanged redraws the picture and sets the actions,
 * status sets the strip and failed reports a failure. Secondary windows are held in members and
 * presented once each; closing the main window closes them only when the workspace allows
 * quitting.
 */
#include "mainwindow/Form1.h"

#include <vector>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "about/Form2.h"
#include "app/PaintEdits.h"
#include "app/Preferences.h"
#include "core/FailureCode.h"
#include "core/Version.h"
#include "gallery/Form3.h"
#include "history/HistoryWindow.h"
#include "mainwindow/CommonDialog.h"
#include "mainwindow/EditsMenu.h"
#include "mainwindow/EditsWindow.h"
#include "mainwindow/RecentMenu.h"
#include "mainwindow/TemplateDialog.h"
#include "picture/Paths.h"
#include "textureview/TextureView.h"
#include "widgets/Failures.h"
#include "widgets/Look.h"
#include "widgets/PictureBox.h"
#include "widgets/Prompter.h"
#include "widgets/StatusStrip.h"
#include "widgets/Translations.h"
#include "widgets/Twips.h"

namespace pelvane {

namespace {

const LaterText SourceTitle = PELVANE_LATER("pelvane::Form1", "Select Source");
const LaterText SaveTitle = PELVANE_LATER("pelvane::Form1", "Save as");
// Filter pieces are joined at use. AllFiles ends with "|" and TextureFiles does not, which is why
// OpenTexture adds u'|' before AircraftFiles.
const LaterText AllFiles = PELVANE_LATER("pelvane::Form1", "All files(*.*) |*.*|");
const LaterText TextureFiles = PELVANE_LATER("pelvane::Form1", "Texture files (*.r8) |*.r8");
const LaterText AircraftFiles = PELVANE_LATER("pelvane::Form1", "Aircraft Texture Files (*.*af) |*.*af");
const LaterText BitmapFiles = PELVANE_LATER("pelvane::Form1", "Bitmap files (*.bmp) |*.bmp");
const LaterText PaletteFiles = PELVANE_LATER("pelvane::Form1",
    "GIMP palette (*.gpl) |*.gpl|JASC palette, Paint Shop Pro (*.pal) |*.pal|Adobe colour table (*.act) |*.act");

}  // namespace

Form1::Form1(Workspace& workspace, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent, FixedWindowFlags(Qt::Window)), workspace_(workspace), prompter_(prompter)
{
    setWindowIcon(ProgramIcon());
    setFont(WindowFont());  // before the menu bar is measured
    setAcceptDrops(true);
    auto* client = new QWidget(this);
    setCentralWidget(client);
    Image1 = new PictureBox(QStringLiteral("Image1"), PictureBox::Sizing::OwnSize, client);
    Image1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Image1->setLineWidth(1);
    Image1->setGeometry(TwipRect(120, 120, 3855, 3975));

    StatusBar1 = new StatusStrip(QStringLiteral("StatusBar1"), Pixels(255), this);
    setStatusBar(StatusBar1);

    Preferences& preferences = workspace_.Remembered();
    // Both objects share the preferences; their object names become the keys their folders are
    // remembered by.
    CommonDialog1 = new CommonDialog(QStringLiteral("CommonDialog1"), prompter_, preferences, this);
    CommonDialog2 = new CommonDialog(QStringLiteral("CommonDialog2"), prompter_, preferences, this);
    CreateMenus();
    // Paired with SetWindow(nullptr) in the destructor.
    workspace_.SetWindow(this);
    connect(&workspace_, &Workspace::documentChanged, this, &Form1::Show);
    connect(&workspace_, &Workspace::status, StatusBar1, &StatusStrip::SetText);
    connect(&workspace_, &Workspace::failed, this,
            [this](const FailureCode& failure) { ReportFailure(prompter_, this, failure); });

    // The client area, menu bar apart, is 4110 x 4575 twips at (1440, 1875).
    const int menuHeight = menuBar()->sizeHint().height();
    MakeFixedWindow(this, QStringLiteral("Form1"), tr("Pelvane %1").arg(Version.data()),
                    TwipRect(1440, 1875, 4110, 4575).adjusted(0, -menuHeight, 0, 0));

    // Draws the document already current, since documentChanged only reports later changes.
    Show(workspace_.Current());
    // The program starts all the same with a template that will not do, and
    // the strip says what is wrong with it.
    if (const QString status = workspace_.StartStatus(); !status.isEmpty())
        StatusBar1->SetText(status);
}

Form1::~Form1()
{
    workspace_.SetWindow(nullptr);
}

// Builds every menu from the table; items without a command, such as Quit, Stop Editing and Open
// Recent, get no handler here and are wired below by object name.
void Form1::CreateMenus()
{
    // Captions carry their Alt keys: "&File" is underlined F, Alt+F.
    struct Item {
        const char* name;
        const char* caption;  // nullptr for a separator
        std::function<void()> command;
        QKeySequence shortcut = {};
    };
    struct Menu {
        const char* name;
        const char* caption;
        std::initializer_list<Item> items;
    };
    const Menu menus[] = {
        {"mfile", QT_TR_NOOP("&File"),
         {{"mTexOpen", QT_TR_NOOP("&Open Texture"), [this] { OpenTexture(); }, QKeySequence::Open},
          {"mBMPopen", QT_TR_NOOP("Open &BMP"), [this] { OpenBmp(); }, Qt::CTRL | Qt::Key_B},
          {"mSep1", nullptr, nullptr},
          {"mTexSave", QT_TR_NOOP("&Save as Texture"), [this] { SaveAsTexture(); }, QKeySequence::Save},
          {"mBMPSave", QT_TR_NOOP("Save &as BMP"), [this] { SaveAsBmp(); }, Qt::CTRL | Qt::SHIFT | Qt::Key_S},
          {"mSep2", nullptr, nullptr},
          // Not QKeySequence::Quit, which some desktops' key schemes leave empty.
          {"mquit", QT_TR_NOOP("&Quit"), nullptr, Qt::CTRL | Qt::Key_Q}}},
        {"mAir", QT_TR_NOOP("&Aircraft"),
         {{"mAirShow", QT_TR_NOOP("&Show aircraft textures"), [this] { ShowAircraftTextures(); }, Qt::CTRL | Qt::Key_G}}},
        {"mTools", QT_TR_NOOP("&Tools"),
         {{"mEdit", QT_TR_NOOP("&Edit in Paint Program"), [this] { workspace_.EditCurrent(); }, Qt::CTRL | Qt::Key_E},
          {"mEditAircraft", QT_TR_NOOP("Edit &Aircraft in Paint Program"), [this] { workspace_.EditAircraftOnShow(); }},
          {"mStopEdit", QT_TR_NOOP("&Stop Editing"), nullptr},  // its submenu lists the edits
          {"mEdits", QT_TR_NOOP("E&dits…"),
           [this] { PresentOnce(editsWindow_, [this] { return new EditsWindow(workspace_.Edits(), this); }); }},
          {"mRecent", QT_TR_NOOP("Open &Recent"), nullptr},  // its submenu lists the files
          {"mSep3", nullptr, nullptr},
          {"mTexView", QT_TR_NOOP("Texture &View"), [this] { PresentOnce(textureView_, [this] { return new TextureView(workspace_, this); }); }, Qt::CTRL | Qt::Key_T},
          {"mPalExport", QT_TR_NOOP("Export Pa&lette…"), [this] { ExportPalette(); }},
          {"mHeaderTemplate", QT_TR_NOOP("Header &Template…"), [this] { PresentOnce(templateDialog_, [this] { return new TemplateDialog(workspace_, prompter_, this); }); }},
          {"mHistory", QT_TR_NOOP("Texture &History…"), [this] { ShowTextureHistory(); }},
          {"mSep4", nullptr, nullptr},
          {"mPrefs", QT_TR_NOOP("&Preferences…"), [this] { ShowPreferences(); }}}},
        {"mHelp", QT_TR_NOOP("&Help"), {{"mAbout", QT_TR_NOOP("&About..."), [this] { PresentOnce(about_, [this] { return new Form2(this); }); }, QKeySequence::HelpContents}}},
    };
    for (const Menu& menu : menus) {
        QMenu* qmenu = menuBar()->addMenu(tr(menu.caption));
        qmenu->setObjectName(QString::fromLatin1(menu.name));
        qmenu->setFont(WindowFont());  // a popup is a window of its own and inherits no font
        for (const Item& item : menu.items) {
            // A null caption makes a separator, which is a QAction too, so it is named and given
            // its (empty) shortcut like any item.
            QAction* action = item.caption ? qmenu->addAction(tr(item.caption))
                                           : qmenu->addSeparator();
            action->setObjectName(QString::fromLatin1(item.name));
            action->setShortcut(item.shortcut);
            if (item.command)
                connect(action, &QAction::triggered, this, [this, command = item.command] { RunCommand(command); });
        }
    }
    OpenMenusOnF10(this);
    // Quit is the close box's path too, so both clean up alike.
    connect(findChild<QAction*>(QStringLiteral("mquit")), &QAction::triggered, this, &QWidget::close);
    mTexSave = findChild<QAction*>(QStringLiteral("mTexSave"));
    mBMPSave = findChild<QAction*>(QStringLiteral("mBMPSave"));
    mEdit = findChild<QAction*>(QStringLiteral("mEdit"));
    mEditAircraft = findChild<QAction*>(QStringLiteral("mEditAircraft"));
    mHistory = findChild<QAction*>(QStringLiteral("mHistory"));
    // Parented to the window and set as mStopEdit's menu by its constructor.
    new EditsMenu(workspace_.Edits(), findChild<QAction*>(QStringLiteral("mStopEdit")), this);

    auto* recent = new RecentMenu(workspace_.Remembered(), prompter_, this);
    findChild<QAction*>(QStringLiteral("mRecent"))->setMenu(recent);
    // The chosen path comes as text; OpenFile reports its failures as a menu command would.
    connect(recent, &RecentMenu::chosen, this, [this](const QString& path) { OpenFile(PathOfText(path)); });
}

// Save and Edit need an open document, Edit Aircraft an aircraft on show, and Texture History a
// texture rather than a bitmap.
void Form1::UpdateActions()
{
    const Document& document = workspace_.Current();
    for (QAction* action : {mTexSave, mBMPSave, mEdit})
        action->setEnabled(document.IsOpen());
    mEditAircraft->setEnabled(workspace_.AircraftOnShow().has_value());
    mHistory->setEnabled(document.GetKind() == Document::Kind::Texture);
}

Form2* Form1::About() const { return about_; }
Form3* Form1::Gallery() const { return gallery_; }
TextureView* Form1::TextureWindow() const { return textureView_; }
TemplateDialog* Form1::TemplateWindow() const { return templateDialog_; }

QString Form1::StatusText() const { return StatusBar1->Text(); }
QString Form1::ShownStatusText() const { return StatusBar1->ShownText(); }

void Form1::RunCommand(const std::function<void()>& command)
{
    RunReportingFailure(prompter_, this, command);
}

void Form1::Show(const Document& document)
{
    // None for bytes that cannot be shown, rather than a picture that Save
    // would not write.
    if (document.Picture().isNull())
        Image1->Clear();
    else
        Image1->SetPicture(document.Picture());
    UpdateActions();
}

void Form1::OpenTexture()
{
    // If RequireTemplate throws, the dialog never opens and RunCommand reports the failure.
    workspace_.RequireTemplate();
    const std::string path =
        ToPath(CommonDialog1->Show(FileDialogRequest::Kind::Open, CommonDialog::Files::Textures,
                                   AllFiles + TextureFiles + u'|' + AircraftFiles, SourceTitle));
    if (!path.empty())
        workspace_.OpenTexture(path);
}

void Form1::OpenBmp()
{
    const std::string path =
        ToPath(CommonDialog1->Show(FileDialogRequest::Kind::Open, CommonDialog::Files::Bitmaps, BitmapFiles,
                                   SourceTitle, FromPath(workspace_.BitmapToOpen()), CommonDialog::Start::Proposed));
    if (path.empty())
        StatusBar1->SetText(QString());  // Open BMP shows the empty name
    else
        OpenBitmapWith([this, &path] { workspace_.OpenBitmap(path); });
}

// Catches only BitmapOpenFailure; any other failure passes on to RunCommand's report.
void Form1::OpenBitmapWith(const std::function<void()>& open)
{
    try {
        open();
    } catch (const BitmapOpenFailure& failure) {
        // The number alone told the user nothing: the failure names the
        // file and what went wrong with it.
        prompter_.ShowMessage(this,
                              failure.Number == NotAPicture
                                  ? tr("Not a valid BMP file!")
                                  : tr(" Unknown Error... %1\n\n%2")
                                        .arg(failure.Number)
                                        .arg(QString::fromStdString(failure.Description)),
                              ErrorTitle);
    }
}

void Form1::OpenFile(const std::string& path)
{
    // Used by Open Recent and by drops, so their failures are reported as a menu command's would
    // be.
    RunCommand([this, &path] { OpenBitmapWith([this, &path] { workspace_.Open(path); }); });
}

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag is accepted only when it carries files that DroppedFiles keeps.
    if (!DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> files = DroppedFiles(event->mimeData());
    if (files.empty())
        return;
    event->acceptProposedAction();
    // Only the first file is opened; the rest are counted in the strip: three files give " (2 more
    // dropped files were not opened)", two give the singular text.
    OpenFile(files.front());
    if (files.size() > 1)
        StatusBar1->SetText(StatusBar1->Text()
                            + (files.size() == 2 ? tr(" (1 more dropped file was not opened)")
                                                 : tr(" (%1 more dropped files were not opened)")
                                                       .arg(static_cast<qsizetype>(files.size()) - 1)));
}

void Form1::SaveAsTexture()
{
    workspace_.RequireTemplate();
    // A copy: the picture on show when the user chose to save is the one
    // written, whatever the paint program shows while the dialog is open.
    const Document shown = workspace_.Current();
    // In the folder of the texture the picture came from, whatever folder
    // another save used last.
    const std::string target = ToPath(CommonDialog2->Show(
        FileDialogRequest::Kind::Save, CommonDialog::Files::Textures, AllFiles + TextureFiles, SaveTitle,
        FromPath(shown.ProposedTextureName()), CommonDialog::Start::Proposed));
    if (!target.empty())
        workspace_.SaveAsTexture(shown, target);
}

void Form1::SaveAsBmp()
{
    // Proposes the document's bitmap name but starts in the folder last used for bitmaps, the
    // default start.
    const Document shown = workspace_.Current();
    const std::string target =
        ToPath(CommonDialog2->Show(FileDialogRequest::Kind::Save, CommonDialog::Files::Bitmaps, AllFiles + BitmapFiles,
                                   SaveTitle, FromPath(shown.BitmapName())));
    if (!target.empty())
        workspace_.SaveAsBmp(shown, target);
}

void Form1::ExportPalette()
{
    workspace_.RequireTemplate();
    // Starts in the folder last used for palettes; FromFilter makes the name end in a filter's
    // extension.
    const QString name = CommonDialog2->Show(FileDialogRequest::Kind::Save, CommonDialog::Files::Palettes, PaletteFiles,
                                             tr("Export Palette"), FromPath(workspace_.Current().PaletteName()),
                                             CommonDialog::Start::Remembered, FileDialogRequest::Extension::FromFilter);
    if (!name.isEmpty())
        workspace_.ExportPalette(ToPath(name));
}

void Form1::ShowAircraftTextures()
{
    workspace_.RequireTemplate();
    // A cancelled dialog, or a name too short to hold an extension, changes
    // nothing.
    const std::optional<std::string> base =
        AircraftBaseOf(ToPath(CommonDialog1->Show(FileDialogRequest::Kind::Open, CommonDialog::Files::Textures,
                                                  AircraftFiles, SourceTitle)));
    if (!base)
        return;
    // An open gallery is filled again, so that its thumbnails always show
    // what a pick will load.
    if (!gallery_)
        gallery_ = new Form3(workspace_, prompter_, this);
    const std::optional<FailureCode> unshown = gallery_->Fill(*base);
    Present(gallery_);
    // Reported after Present, so the gallery is already on show behind the message.
    if (unshown)
        ReportFailure(prompter_, this, *unshown);
}

void Form1::ShowPreferences()
{
    const std::optional<QString> command =
        prompter_.AskText(this, tr("Preferences"),
                          tr("Paint program (a command; the bitmap's name is added at its end).\n"
                             "Leave it empty for the desktop's own program for bitmaps."),
                          workspace_.Remembered().PaintProgram());
    // No value means the question was cancelled; an empty text is kept, choosing the desktop's
    // program.
    if (command)
        workspace_.SetPaintProgram(*command);
}

void Form1::ShowTextureHistory()
{
    // Only one history window is kept: an open one is closed first, then a new one opens for the
    // current document's path.
    if (auto* open = findChild<HistoryWindow*>())
        open->close();
    auto* window = new HistoryWindow(workspace_, workspace_.Current().Path(), prompter_, this);
    window->show();
}

void Form1::closeEvent(QCloseEvent* event)
{
    // When the workspace refuses, the close is ignored and the secondary windows stay open.
    if (!workspace_.MayQuit()) {
        event->ignore();
        return;
    }
    // Each secondary window still open is closed before the main window closes.
    for (QWidget* window :
         std::initializer_list<QWidget*>{gallery_, about_, textureView_, templateDialog_, editsWindow_})
        if (window)
            window->close();
    event->accept();
}

}  // namespace pelvane

#include "moc_Form1.cpp"

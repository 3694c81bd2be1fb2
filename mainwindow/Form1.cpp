#include "mainwindow/Form1.h"

#include <new>
#include <optional>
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
#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "core/Palette.h"
#include "core/FileReading.h"
#include "core/Names.h"
#include "core/History.h"
#include "core/ReplaceFile.h"
#include "core/Version.h"
#include "gallery/Form3.h"
#include "mainwindow/CommonDialog.h"
#include "mainwindow/HistoryCommand.h"
#include "mainwindow/PaintEdits.h"
#include "mainwindow/Preferences.h"
#include "mainwindow/RecentMenu.h"
#include "mainwindow/TextureSaving.h"
#include "widgets/Failures.h"
#include "widgets/KeepingHistory.h"
#include "widgets/Look.h"
#include "picture/Paths.h"
#include "widgets/PictureBox.h"
#include "widgets/StatusStrip.h"
#include "picture/Pictures.h"
#include "widgets/Prompter.h"
#include "picture/TextureFromImage.h"
#include "textureview/TextureView.h"
#include "widgets/Twips.h"

namespace pelvane {

namespace {

const QString SourceTitle = QStringLiteral("Select Source");
const QString SaveTitle = QStringLiteral("Save as");
const QString AllFiles = QStringLiteral("All files(*.*) |*.*|");
const QString TextureFiles = QStringLiteral("Texture files (*.r8) |*.r8");
const QString AircraftFiles = QStringLiteral("Aircraft Texture Files (*.*af) |*.*af");
const QString BitmapFiles = QStringLiteral("Bitmap files (*.bmp) |*.bmp");
const QString PaletteFiles = QStringLiteral(
    "GIMP palette (*.gpl) |*.gpl|JASC palette, Paint Shop Pro (*.pal) |*.pal|Adobe colour table (*.act) |*.act");

}  // namespace

Form1::Form1(AppState& state, Prompter& prompter, Preferences& preferences, QWidget* parent)
    : QMainWindow(parent, FixedWindowFlags(Qt::Window)),
      state_(state),
      prompter_(prompter),
      preferences_(preferences),
      loader_(state.HeaderTemplate, state.ScratchFolder)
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

    CommonDialog1 = new CommonDialog(QStringLiteral("CommonDialog1"), prompter_, preferences_, this);
    CommonDialog2 = new CommonDialog(QStringLiteral("CommonDialog2"), prompter_, preferences_, this);
    CreateMenus();
    paintEdits_ = new PaintEdits(
        loader_, prompter_, preferences_,
        [this](const std::string& target, const Bytes& image, std::optional<TextureAnswer>* kept) {
            return SaveTextureAsked(this, prompter_, state_, target, image, kept);
        },
        this);
    connect(paintEdits_, &PaintEdits::status, StatusBar1, &StatusStrip::SetText);
    history_ = new HistoryCommand(state_, loader_, prompter_, this);
    connect(history_, &HistoryCommand::restored, this, [this](const std::string& path) { OpenFile(path); });
    connect(paintEdits_, &PaintEdits::updated, this, [this](const Document& shown, const QString& text) {
        Show(shown);
        StatusBar1->SetText(text);
    });
    connect(paintEdits_, &PaintEdits::failed, this,
            [this](const FailureCode& failure) { ReportFailure(prompter_, this, failure); });

    // The client area, menu bar apart, is 4110 x 4575 twips at (1440, 1875).
    const int menuHeight = menuBar()->sizeHint().height();
    MakeFixedWindow(this, QStringLiteral("Form1"), QStringLiteral("Pelvane %1").arg(Version.data()),
                    TwipRect(1440, 1875, 4110, 4575).adjusted(0, -menuHeight, 0, 0));

    UpdateActions();
    // The program starts all the same, as it did before templates were
    // checked; the strip keeps its end in view, so what is wrong comes last.
    QStringList problems;
    if (const std::optional<FailureCode>& problem = state_.HeaderTemplate.Problem())
        problems << QString::fromStdString(problem->Description);
    if (const QString problem = preferences_.File().Problem(); !problem.isEmpty())
        problems << problem;
    if (!problems.isEmpty())
        StatusBar1->SetText(problems.join(QStringLiteral(" ")));
}

Form1::~Form1() = default;

void Form1::CreateMenus()
{
    // Captions carry their Alt keys: "&File" is underlined F, Alt+F.
    struct Item {
        const char* name;
        const char* caption;  // nullptr for a separator
        void (Form1::*command)();
        QKeySequence shortcut = {};
    };
    struct Menu {
        const char* name;
        const char* caption;
        std::initializer_list<Item> items;
    };
    const Menu menus[] = {
        {"mfile", "&File",
         {{"mTexOpen", "&Open Texture", &Form1::OpenTexture, QKeySequence::Open},
          {"mBMPopen", "Open &BMP", &Form1::OpenBmp, Qt::CTRL | Qt::Key_B},
          {"mSep1", nullptr, nullptr},
          {"mTexSave", "&Save as Texture", &Form1::SaveAsTexture, QKeySequence::Save},
          {"mBMPSave", "Save &as BMP", &Form1::SaveAsBmp, Qt::CTRL | Qt::SHIFT | Qt::Key_S},
          {"mSep2", nullptr, nullptr},
          // Not QKeySequence::Quit, which some desktops' key schemes leave empty.
          {"mquit", "&Quit", nullptr, Qt::CTRL | Qt::Key_Q}}},
        {"mAir", "&Aircraft",
         {{"mAirShow", "&Show aircraft textures", &Form1::ShowAircraftTextures, Qt::CTRL | Qt::Key_G}}},
        {"mTools", "&Tools",
         {{"mEdit", "&Edit in Paint Program", &Form1::EditInPaintProgram, Qt::CTRL | Qt::Key_E},
          {"mRecent", "Open &Recent", nullptr},  // its submenu lists the files
          {"mSep3", nullptr, nullptr},
          {"mTexView", "Texture &View", &Form1::ShowTextureView, Qt::CTRL | Qt::Key_T},
          {"mPalExport", "Export Pa&lette…", &Form1::ExportPalette},
          {"mHistory", "Texture &History…", &Form1::ShowTextureHistory},
          {"mSep4", nullptr, nullptr},
          {"mPrefs", "&Preferences…", &Form1::ShowPreferences}}},
        {"mHelp", "&Help", {{"mAbout", "&About...", &Form1::ShowAbout, QKeySequence::HelpContents}}},
    };
    for (const Menu& menu : menus) {
        QMenu* qmenu = menuBar()->addMenu(QString::fromUtf8(menu.caption));
        qmenu->setObjectName(QString::fromLatin1(menu.name));
        qmenu->setFont(WindowFont());  // a popup is a window of its own and inherits no font
        for (const Item& item : menu.items) {
            QAction* action = item.caption ? qmenu->addAction(QString::fromUtf8(item.caption))
                                           : qmenu->addSeparator();
            action->setObjectName(QString::fromLatin1(item.name));
            action->setShortcut(item.shortcut);
            if (item.command)
                connect(action, &QAction::triggered, this,
                        [this, command = item.command] { RunCommand([this, command] { (this->*command)(); }); });
        }
    }
    OpenMenusOnF10(this);
    // Quit is the close box's path too, so both clean up alike.
    connect(findChild<QAction*>(QStringLiteral("mquit")), &QAction::triggered, this, &QWidget::close);
    mTexSave = findChild<QAction*>(QStringLiteral("mTexSave"));
    mBMPSave = findChild<QAction*>(QStringLiteral("mBMPSave"));
    mEdit = findChild<QAction*>(QStringLiteral("mEdit"));

    auto* recent = new RecentMenu(preferences_, this);
    findChild<QAction*>(QStringLiteral("mRecent"))->setMenu(recent);
    connect(recent, &RecentMenu::chosen, this, [this](const QString& path) { OpenFile(PathOfText(path)); });
    connect(recent, &RecentMenu::gone, this, [this](const QString& path) {
        prompter_.ShowMessage(
            this,
            QStringLiteral("%1 is no longer there; it was taken off the list.")
                .arg(QDir::toNativeSeparators(FromPath(PathOfText(path)))),
            QStringLiteral("Open Recent"));
    });
}

void Form1::UpdateActions()
{
    for (QAction* action : {mTexSave, mBMPSave, mEdit})
        action->setEnabled(document_.IsOpen());
    findChild<QAction*>(QStringLiteral("mHistory"))->setEnabled(document_.GetKind() == Document::Kind::Texture);
}

Form2* Form1::About() const
{
    return about_;
}

Form3* Form1::Gallery() const
{
    return gallery_;
}

TextureView* Form1::TextureWindow() const
{
    return textureView_;
}

QString Form1::StatusText() const
{
    return StatusBar1->Text();
}

void Form1::RunCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const FailureCode& failure) {
        ReportFailure(prompter_, this, failure);
    } catch (const std::bad_alloc&) {
        ReportFailure(prompter_, this, NotEnoughMemory());
    }
}

void Form1::Show(Document document)
{
    document_ = std::move(document);
    const QImage& picture = document_.Picture();
    if (picture.isNull())
        Image1->Clear();
    else
        Image1->SetPicture(picture);
    if (textureView_)
        textureView_->SetPicture(picture);
    UpdateActions();
}

void Form1::Opened(Document document, bool keepAsRecent)
{
    Show(std::move(document));
    history_->Opened(document_);
    StatusBar1->SetText(FromPath(document_.Path()));
    if (keepAsRecent)
        preferences_.AddRecentFile(TextOfPath(document_.Path()));
}

void Form1::OpenTexture()
{
    const std::string path = ToPath(CommonDialog1->Show(FileDialogRequest::Kind::Open,
                                                        AllFiles + TextureFiles + u'|' + AircraftFiles, SourceTitle));
    if (!path.empty())
        OpenTextureFile(loader_.Read(AbsolutePath(path)));
}

void Form1::OpenTextureFile(LoadedFile file)
{
    // Open Texture's own rule: a bitmap is refused, though it can be saved.
    if (file.isBitmap) {
        Opened(Document(file.path, Document::Kind::Bitmap, std::move(file.image), QImage(), state_.HeaderTemplate));
        prompter_.ShowMessage(this, QStringLiteral("Oops, that seems to be a BMP file..."), ErrorTitle);
        return;
    }
    // Nothing changes until the file has been read and shown.
    loader_.Decode(file);
    const std::size_t length = file.image.size() - state_.HeaderTemplate.Header().size();
    const std::string note = file.note;
    Opened(Document::FromLoaded(std::move(file), state_.HeaderTemplate));
    // A square texture of its own size says so; one of another length than
    // the template's shows wrong: say why.
    if (!note.empty())
        StatusBar1->SetText(QStringLiteral("%1 (%2)").arg(FromPath(document_.Path()), QString::fromStdString(note)));
    else if (const std::size_t expected = state_.HeaderTemplate.TextureLength(); expected != 0 && length != expected)
        StatusBar1->SetText(QStringLiteral("%1 (%2 bytes; the header template expects %3)")
                                .arg(FromPath(document_.Path()), QString::number(length), QString::number(expected)));
}

void Form1::OpenBmp()
{
    const std::string path = ToPath(CommonDialog1->Show(FileDialogRequest::Kind::Open, BitmapFiles, SourceTitle));
    if (path.empty())
        StatusBar1->SetText(QString());  // Open BMP shows the empty name
    else
        OpenBmpFile(AbsolutePath(path), [](const std::string& name) { return ReadWholeFile(name); });
}

void Form1::OpenBmpFile(const std::string& path, const std::function<Bytes(const std::string&)>& read)
{
    try {
        Bytes file = read(path);
        // Open BMP's own rule: any picture Qt decodes, taken whole. The
        // bytes read are the bytes shown, and the bytes Save writes.
        QImage picture = DecodePicture(file, path);
        Opened(Document(path, Document::Kind::Bitmap, std::move(file), std::move(picture), state_.HeaderTemplate));
    } catch (const FailureCode& failure) {
        // The number alone told the user nothing: the failure names the
        // file and what went wrong with it.
        const QString text = failure.Number == NotAPicture
                                 ? QStringLiteral("Not a valid BMP file!")
                                 : QStringLiteral(" Unknown Error... %1\n\n%2")
                                       .arg(failure.Number)
                                       .arg(QString::fromStdString(failure.Description));
        prompter_.ShowMessage(this, text, ErrorTitle);
    }
}

void Form1::OpenFile(const std::string& name)
{
    // Read once: a pipe gives its bytes only once, and what was looked at
    // is what is opened. A file that cannot be read is reported as Open
    // Texture reports it.
    RunCommand([this, path = AbsolutePath(name)] {
        LoadedFile file = loader_.Read(path);
        if (file.isBitmap)
            OpenBmpFile(path, [&file](const std::string&) { return std::move(file.image); });
        else
            OpenTextureFile(std::move(file));
    });
}

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> files = DroppedFiles(event->mimeData());
    if (files.empty())
        return;
    event->acceptProposedAction();
    OpenFile(files.front());
    if (files.size() > 1)
        StatusBar1->SetText(StatusBar1->Text()
                            + (files.size() == 2 ? QStringLiteral(" (1 more dropped file was not opened)")
                                                 : QStringLiteral(" (%1 more dropped files were not opened)")
                                                       .arg(static_cast<qsizetype>(files.size()) - 1)));
}

void Form1::SaveAsTexture()
{
    const std::string target = ToPath(CommonDialog2->Show(FileDialogRequest::Kind::Save, AllFiles + TextureFiles,
                                                          SaveTitle, FromPath(document_.ProposedTextureName())));
    if (target.empty())
        return;
    // A texture goes back byte for byte, whatever its length; Save as
    // Texture's rules are for pictures, where a short file is a cut save.
    if (document_.TextureAsRead()) {
        ReplaceKeepingHistory(TextureHistoryOf(state_), target, BitmapToTexture(document_.Image()),
                              prompter_, this);
        return;
    }
    const std::optional<QString> report = SaveTextureAsked(this, prompter_, state_, target, document_.Image(), nullptr);
    if (report && !report->isEmpty())
        prompter_.ShowMessage(this, QStringLiteral("The texture was saved. ") + *report,
                              QStringLiteral("Save as Texture"));
}

void Form1::ShowTextureHistory()
{
    history_->Show(document_);
}

void Form1::SaveAsBmp()
{
    const std::string target = ToPath(CommonDialog2->Show(FileDialogRequest::Kind::Save, AllFiles + BitmapFiles,
                                                          SaveTitle, FromPath(document_.BitmapName())));
    if (target.empty())
        return;
    // Replaced whole: a longer old file must not leave its tail behind.
    ReplaceFile(target, document_.Image());
}

void Form1::ShowAircraftTextures()
{
    // A cancelled dialog, or a name too short to hold an extension, changes
    // nothing.
    const std::optional<std::string> base =
        AircraftBaseOf(ToPath(CommonDialog1->Show(FileDialogRequest::Kind::Open, AircraftFiles, SourceTitle)));
    if (!base)
        return;
    // An open gallery is filled again, so that its thumbnails always show
    // what a pick will load.
    if (!gallery_) {
        gallery_ = new Form3(loader_, this);
        connect(gallery_, &Form3::picked, this,
                [this](const QString& path) { RunCommand([this, path] { PickTexture(ToPath(path)); }); });
    }
    const std::optional<FailureCode> unshown = gallery_->Fill(*base);
    Present(gallery_);
    if (unshown)
        ReportFailure(prompter_, this, *unshown);
}

void Form1::PickTexture(const std::string& path)
{
    // Unlike the gallery's fill, a pick reports why it cannot load. The
    // gallery lists its files already: they are not kept as recent.
    Opened(Document::FromLoaded(loader_.Load(AbsolutePath(path)), state_.HeaderTemplate), false);
}

void Form1::EditInPaintProgram()
{
    paintEdits_->Start(document_);
}

void Form1::ShowPreferences()
{
    const std::optional<QString> command =
        prompter_.AskText(this, QStringLiteral("Preferences"),
                          QStringLiteral("Paint program (a command; the bitmap's name is added at its end).\n"
                                         "Leave it empty for the desktop's own program for bitmaps."),
                          preferences_.PaintProgram());
    if (command)
        preferences_.SetPaintProgram(command->trimmed());
}

void Form1::ShowAbout()
{
    if (!about_)
        about_ = new Form2(this);
    Present(about_);
}

void Form1::ShowTextureView()
{
    if (!textureView_) {
        textureView_ = new TextureView(state_.HeaderTemplate, preferences_.File(), this);
        textureView_->SetPicture(document_.Picture());
    }
    Present(textureView_);
}

void Form1::ExportPalette()
{
    const QString name = CommonDialog2->Show(FileDialogRequest::Kind::Save, PaletteFiles,
                                             QStringLiteral("Export Palette"), FromPath(document_.PaletteName()),
                                             FileDialogRequest::Extension::FromFilter);
    if (!name.isEmpty())
        pelvane::ExportPalette(ToPath(name), state_.HeaderTemplate);
}

void Form1::closeEvent(QCloseEvent* event)
{
    if (gallery_)
        gallery_->close();
    if (about_)
        about_->close();
    if (textureView_)
        textureView_->close();
    event->accept();
}

}  // namespace pelvane

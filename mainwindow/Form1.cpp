#include "mainwindow/Form1.h"

#include <new>

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "about/Form2.h"
#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "core/Palette.h"
#include "core/Bitmap.h"
#include "core/Files.h"
#include "core/Version.h"
#include "gallery/Form3.h"
#include "mainwindow/CommonDialog.h"
#include "widgets/ElidedLabel.h"
#include "widgets/Failures.h"
#include "widgets/Look.h"
#include "picture/Paths.h"
#include "widgets/PictureBox.h"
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

// The local files among dropped data; text and remote addresses are none.
QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}

// Shows a window without blocking the others, in front.
void Present(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

Form1::Form1(AppState& state, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent, FixedWindowFlags(Qt::Window)), state_(state), prompter_(prompter)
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

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(Pixels(255));
    // A label rather than a status message: menus clear status messages
    // when the pointer passes over them.
    statusText_ = new ElidedLabel(StatusBar1);
    statusText_->setObjectName(QStringLiteral("StatusBar1Text"));
    statusText_->setIndent(3);
    StatusBar1->addWidget(statusText_, 1);
    setStatusBar(StatusBar1);

    CommonDialog1 = new CommonDialog(QStringLiteral("CommonDialog1"), prompter_, this);
    CommonDialog2 = new CommonDialog(QStringLiteral("CommonDialog2"), prompter_, this);
    CreateMenus();

    // The client area, menu bar apart, is 4110 x 4575 twips at (1440, 1875).
    const int menuHeight = menuBar()->sizeHint().height();
    MakeFixedWindow(this, QStringLiteral("Form1"), QStringLiteral("Pelvane %1").arg(Version.data()),
                    TwipRect(1440, 1875, 4110, 4575).adjusted(0, -menuHeight, 0, 0));

    mBMPSave->setEnabled(false);
    mTexSave->setEnabled(false);
}

Form1::~Form1() = default;

void Form1::CreateMenus()
{
    struct Item {
        const char* name;
        const char* caption;  // nullptr for a separator
        void (Form1::*command)();
        const char* shortcut = nullptr;
    };
    struct Menu {
        const char* name;
        const char* caption;
        std::initializer_list<Item> items;
    };
    const Menu menus[] = {
        {"mfile", "File",
         {{"mTexOpen", "Open Texture", &Form1::OpenTexture},
          {"mBMPopen", "Open BMP", &Form1::OpenBmp},
          {"mSep1", nullptr, nullptr},
          {"mTexSave", "Save as Texture", &Form1::SaveAsTexture},
          {"mBMPSave", "Save as BMP", &Form1::SaveAsBmp},
          {"mSep2", nullptr, nullptr},
          {"mquit", "Quit", nullptr}}},
        {"mAir", "Aircraft", {{"mAirShow", "Show aircraft textures", &Form1::ShowAircraftTextures}}},
        {"mTools", "Tools",
         {{"mTexView", "Texture View", &Form1::ShowTextureView, "Ctrl+T"},
          {"mPalExport", "Export Palette…", &Form1::ExportPalette}}},
        {"mHelp", "Help", {{"mAbout", "About...", &Form1::ShowAbout}}},
    };
    for (const Menu& menu : menus) {
        QMenu* qmenu = menuBar()->addMenu(QString::fromUtf8(menu.caption));
        qmenu->setObjectName(QString::fromLatin1(menu.name));
        qmenu->setFont(WindowFont());  // a popup is a window of its own and inherits no font
        for (const Item& item : menu.items) {
            QAction* action = item.caption ? qmenu->addAction(QString::fromUtf8(item.caption))
                                           : qmenu->addSeparator();
            action->setObjectName(QString::fromLatin1(item.name));
            if (item.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
            if (item.command)
                connect(action, &QAction::triggered, this,
                        [this, command = item.command] { RunCommand([this, command] { (this->*command)(); }); });
        }
    }
    // Quit is the close box's path too, so both clean up alike.
    connect(findChild<QAction*>(QStringLiteral("mquit")), &QAction::triggered, this, &QWidget::close);
    mTexSave = findChild<QAction*>(QStringLiteral("mTexSave"));
    mBMPSave = findChild<QAction*>(QStringLiteral("mBMPSave"));
}

void Form1::EnableSaves()
{
    mTexSave->setEnabled(true);
    mBMPSave->setEnabled(true);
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
    return statusText_->FullText();
}

void Form1::RunCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const FailureCode& failure) {
        ReportFailure(prompter_, this, failure);
    } catch (const std::bad_alloc&) {
        ReportFailure(prompter_, this, FailureCode(ENOMEM, "Not enough memory for the whole file"));
    }
}

void Form1::ShowBuffer(Bytes image, const std::string& shownPath)
{
    const QImage picture = DecodeThroughScratch(image, ScratchPath(state_), shownPath);
    state_.ImageBuffer = std::move(image);
    ShowPicture(picture);
}

void Form1::KeepUnshown(Bytes image)
{
    state_.ImageBuffer = std::move(image);
    ShowPicture(QImage());
}

void Form1::ShowPicture(const QImage& picture)
{
    if (picture.isNull())
        Image1->Clear();
    else
        Image1->SetPicture(picture);
    if (textureView_)
        textureView_->SetPicture(picture);
}

void Form1::OpenTexture()
{
    state_.SourcePath = ToPath(CommonDialog1->Show(FileDialogRequest::Kind::Open,
                                                   AllFiles + TextureFiles + u'|' + AircraftFiles, SourceTitle));
    if (state_.SourcePath.empty())
        return;
    OpenTextureFile(state_.SourcePath);
}

void Form1::OpenTextureFile(const std::string& path)
{
    statusText_->SetFullText(FromPath(path));
    // Nothing changes until the file has been read and shown.
    TextureFile file = ReadTextureFile(path, state_.HeaderTemplate);
    if (file.isBitmap) {
        KeepUnshown(std::move(file.image));
        EnableSaves();
        prompter_.ShowMessage(this, QStringLiteral("Oops, that seems to be a BMP file..."), ErrorTitle);
        return;
    }
    const std::size_t length = file.image.size() - state_.HeaderTemplate.size();
    ShowBuffer(std::move(file.image), path);
    EnableSaves();
    // A texture of another length than the template's shows wrong: say why.
    const std::size_t expected = TextureLength(state_.HeaderTemplate);
    if (expected != 0 && length != expected)
        statusText_->SetFullText(QStringLiteral("%1 (%2 bytes; the header template expects %3)")
                                     .arg(FromPath(path))
                                     .arg(length)
                                     .arg(expected));
}

void Form1::OpenBmp()
{
    state_.SourcePath = ToPath(CommonDialog1->Show(FileDialogRequest::Kind::Open, BitmapFiles, SourceTitle));
    statusText_->SetFullText(FromPath(state_.SourcePath));
    if (!state_.SourcePath.empty())
        OpenBmpFile(state_.SourcePath);
}

void Form1::OpenBmpFile(const std::string& path)
{
    statusText_->SetFullText(FromPath(path));
    try {
        Bytes file = ReadWholeFile(path);
        EnableSaves();
        try {
            // The bytes read are the bytes shown, and the bytes Save writes.
            const QImage picture = DecodePicture(file, path);
            state_.ImageBuffer = std::move(file);
            ShowPicture(picture);
        } catch (const FailureCode&) {
            KeepUnshown(std::move(file));
            throw;
        }
    } catch (const FailureCode& failure) {
        const QString text = failure.Number == NotAPicture
                                 ? QStringLiteral("Not a valid BMP file!")
                                 : QStringLiteral(" Unknown Error... %1").arg(failure.Number);
        prompter_.ShowMessage(this, text, ErrorTitle);
    }
}

void Form1::OpenFile(const std::string& path)
{
    state_.SourcePath = path;
    bool bitmap = false;
    try {
        bitmap = IsWellFormedBitmap(ReadWholeFile(path));
    } catch (const FailureCode&) {
        // Opened as a texture, which reports why it cannot be read.
    }
    if (bitmap)
        OpenBmpFile(path);
    else
        RunCommand([this, &path] { OpenTextureFile(path); });
}

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event)
{
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    OpenFile(ToPath(files.front()));
    if (files.size() > 1)
        statusText_->SetFullText(statusText_->FullText()
                                 + (files.size() == 2 ? QStringLiteral(" (1 more dropped file was not opened)")
                                                      : QStringLiteral(" (%1 more dropped files were not opened)")
                                                            .arg(files.size() - 1)));
}

void Form1::SaveAsTexture()
{
    state_.TargetPath = ToPath(CommonDialog2->Show(FileDialogRequest::Kind::Save, AllFiles + TextureFiles, SaveTitle));
    if (state_.TargetPath.empty())
        return;
    // The current image keeps its header, so that saving again, either way,
    // writes the same image.
    using Kind = TextureAssessment::Kind;
    const TextureAssessment assessment = AssessForTexture(state_.ImageBuffer, state_.HeaderTemplate);
    const QString title = QStringLiteral("Save as Texture");
    if (assessment.kind == Kind::WrongSize) {
        prompter_.ShowMessage(this, QString::fromStdString(WrongSizeText(assessment)), title);
        return;
    }
    if (assessment.kind == Kind::AfterHeader || assessment.kind == Kind::SamePalette) {
        ReplaceFile(state_.TargetPath, TextureKeepingNumbers(state_.ImageBuffer, assessment));
        return;
    }

    const QString keep = QStringLiteral("Keep numbers"), match = QStringLiteral("Match colours"),
                  cancel = QStringLiteral("Cancel");
    const QStringList buttons = assessment.kind == Kind::OtherPalette ? QStringList{keep, match, cancel}
                                                                      : QStringList{match, cancel};
    const int answer = prompter_.Ask(this, QStringLiteral("This bitmap's palette differs from the header template's."),
                                     title, buttons, 0);
    const QString chosen = buttons.value(answer, cancel);
    if (chosen == keep) {
        ReplaceFile(state_.TargetPath, TextureKeepingNumbers(state_.ImageBuffer, assessment));
    } else if (chosen == match) {
        const MatchedTexture matched = TextureMatchingColours(state_.ImageBuffer, state_.HeaderTemplate);
        ReplaceFile(state_.TargetPath, matched.texture);
        if (matched.changedPixels > 0)
            prompter_.ShowMessage(this,
                                  QStringLiteral("The texture was saved. %1 of its %2 pixels had colours that the "
                                                 "header template's palette lacks; each took the nearest colour "
                                                 "the palette has.")
                                      .arg(matched.changedPixels)
                                      .arg(static_cast<qint64>(assessment.width) * assessment.height),
                                  title);
    }
}

void Form1::SaveAsBmp()
{
    state_.TargetPath = ToPath(CommonDialog2->Show(FileDialogRequest::Kind::Save, AllFiles + BitmapFiles, SaveTitle));
    if (state_.TargetPath.empty())
        return;
    // Replaced whole: a longer old file must not leave its tail behind.
    ReplaceFile(state_.TargetPath, state_.ImageBuffer);
}

void Form1::ShowAircraftTextures()
{
    const QString name = CommonDialog1->Show(FileDialogRequest::Kind::Open, AircraftFiles, SourceTitle);
    // A cancelled dialog, or a name too short to hold an extension, changes
    // nothing.
    if (name.size() < 4)
        return;
    state_.AircraftBase = ToPath(name.left(name.size() - 4));
    // An open gallery is filled again, so that its thumbnails always show
    // what a pick will load.
    if (!gallery_) {
        gallery_ = new Form3(state_, this);
        connect(gallery_, &Form3::picked, this,
                [this](const QString& path) { RunCommand([this, path] { PickTexture(ToPath(path)); }); });
    }
    gallery_->FillGallery();
    Present(gallery_);
}

void Form1::PickTexture(const std::string& path)
{
    TextureFile file = ReadTextureFile(path, state_.HeaderTemplate);
    ShowBuffer(std::move(file.image), path);
    EnableSaves();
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
        textureView_ = new TextureView(state_.HeaderTemplate, this);
        textureView_->SetPicture(Image1->Picture());
    }
    Present(textureView_);
}

void Form1::ExportPalette()
{
    const QString name = CommonDialog2->Show(FileDialogRequest::Kind::Save, PaletteFiles,
                                             QStringLiteral("Export Palette"), FileDialogRequest::Extension::FromFilter);
    if (!name.isEmpty())
        pelvane::ExportPalette(ToPath(name), state_.HeaderTemplate);
}

void Form1::closeEvent(QCloseEvent* event)
{
    try {
        // A scratch file left behind by a crash goes now.
        RemoveFile(ScratchPath(state_));
    } catch (const FailureCode& failure) {
        // Said once; the program ends all the same.
        ReportFailure(prompter_, this, failure);
    }
    if (gallery_)
        gallery_->close();
    if (about_)
        about_->close();
    if (textureView_)
        textureView_->close();
    event->accept();
}

}  // namespace pelvane

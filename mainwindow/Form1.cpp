#include "Form1.h"

#include <new>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "CommonDialog.h"
#include "Conversions.h"
#include "FailureCode.h"
#include "Form2.h"
#include "Form3.h"
#include "Look.h"
#include "PictureBox.h"
#include "Pictures.h"
#include "Twips.h"

namespace pelvane {

namespace {

const QString ErrorTitle = QStringLiteral("I/O Error");
const QString SourceTitle = QStringLiteral("Select Source");
const QString SaveTitle = QStringLiteral("Save as");
const QString AllFiles = QStringLiteral("All files(*.*) |*.*|");
const QString TextureFiles = QStringLiteral("Texture files (*.r8) |*.r8");
const QString AircraftFiles = QStringLiteral("Aircraft Texture Files (*.*af) |*.*af");
const QString BitmapFiles = QStringLiteral("Bitmap files (*.bmp) |*.bmp");

// Shows a window without blocking the others, in front.
void Present(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

std::string ScratchPath()
{
    return App.WorkFolder + std::string(ScratchName);
}

}  // namespace

Form1::Form1(Prompter& prompter, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                              | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      prompter_(prompter)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pelvane 0.1"));
    setWindowIcon(ProgramIcon());
    setFont(WindowFont());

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
    statusText_ = new QLabel(StatusBar1);
    statusText_->setObjectName(QStringLiteral("StatusBar1Text"));
    statusText_->setIndent(3);
    StatusBar1->addWidget(statusText_, 1);
    setStatusBar(StatusBar1);

    CommonDialog1 = new CommonDialog(QStringLiteral("CommonDialog1"), prompter_, this);
    CommonDialog2 = new CommonDialog(QStringLiteral("CommonDialog2"), prompter_, this);
    CreateMenus();

    // The client area, menu bar apart, is 4110 x 4575 twips at (1440, 1875).
    const int menuHeight = menuBar()->sizeHint().height();
    const QRect clientArea = TwipRect(1440, 1875, 4110, 4575);
    setFixedSize(clientArea.width(), clientArea.height() + menuHeight);
    setGeometry(clientArea.adjusted(0, -menuHeight, 0, 0));

    StartUp();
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
        {"mHelp", "Help", {{"mAbout", "About...", &Form1::ShowAbout}}},
    };
    for (const Menu& menu : menus) {
        QMenu* qmenu = menuBar()->addMenu(QString::fromLatin1(menu.caption));
        qmenu->setObjectName(QString::fromLatin1(menu.name));
        qmenu->setFont(font());  // a popup is a window of its own and inherits no font
        for (const Item& item : menu.items) {
            QAction* action = item.caption ? qmenu->addAction(QString::fromLatin1(item.caption))
                                           : qmenu->addSeparator();
            action->setObjectName(QString::fromLatin1(item.name));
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

QString Form1::StatusText() const
{
    return statusText_->text();
}

void Form1::RunCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const FailureCode& failure) {
        prompter_.ShowMessage(this, FailureText(failure.Number, failure.Description), ErrorTitle);
    } catch (const std::bad_alloc&) {
        prompter_.ShowMessage(this, FailureText(ENOMEM, "Not enough memory for the whole file"), ErrorTitle);
    }
}

void Form1::OpenTexture()
{
    App.SourcePath = ToPath(CommonDialog1->Show(FileDialogRequest::Kind::Open,
                                                AllFiles + TextureFiles + u'|' + AircraftFiles, SourceTitle));
    if (App.SourcePath.empty())
        return;
    EnableSaves();
    statusText_->setText(FromPath(App.SourcePath));
    App.ImageBuffer = ReadWholeFile(App.SourcePath);
    if (LooksLikeBitmap(App.ImageBuffer)) {
        prompter_.ShowMessage(this, QStringLiteral("Oops, that seems to be a BMP file..."), ErrorTitle);
        return;
    }
    App.ImageBuffer = TextureToBitmap(App.ImageBuffer);
    ShowBuffer(Image1);
}

void Form1::OpenBmp()
{
    try {
        App.SourcePath = ToPath(CommonDialog1->Show(FileDialogRequest::Kind::Open, BitmapFiles, SourceTitle));
        statusText_->setText(FromPath(App.SourcePath));
        if (App.SourcePath.empty())
            return;
        App.ImageBuffer = ReadWholeFile(App.SourcePath);
        EnableSaves();
        LoadPictureFile(App.SourcePath, Image1);
    } catch (const FailureCode& failure) {
        const QString text = failure.Number == NotAPicture
                                 ? QStringLiteral("Not a valid BMP file!")
                                 : QStringLiteral(" Unknown Error... %1").arg(failure.Number);
        prompter_.ShowMessage(this, text, ErrorTitle);
    }
}

void Form1::SaveAsTexture()
{
    App.TargetPath = ToPath(CommonDialog2->Show(FileDialogRequest::Kind::Save, AllFiles + TextureFiles, SaveTitle));
    if (App.TargetPath.empty())
        return;
    // The current image keeps its header, so that saving again, either way,
    // writes the same image.
    ReplaceFile(App.TargetPath, BitmapToTexture(App.ImageBuffer));
}

void Form1::SaveAsBmp()
{
    App.TargetPath = ToPath(CommonDialog2->Show(FileDialogRequest::Kind::Save, AllFiles + BitmapFiles, SaveTitle));
    if (App.TargetPath.empty())
        return;
    // Replaced whole: a longer old file must not leave its tail behind.
    ReplaceFile(App.TargetPath, App.ImageBuffer);
}

void Form1::ShowAircraftTextures()
{
    const QString name = CommonDialog1->Show(FileDialogRequest::Kind::Open, AircraftFiles, SourceTitle);
    // A cancelled dialog, or a name too short to hold an extension, changes
    // nothing.
    if (name.size() < 4)
        return;
    App.AircraftBase = ToPath(name.left(name.size() - 4));
    // An open gallery is filled again, so that its thumbnails always show
    // what a pick will load.
    if (!gallery_)
        gallery_ = new Form3(*this);
    gallery_->FillGallery();
    Present(gallery_);
}

void Form1::ShowAbout()
{
    if (!about_)
        about_ = new Form2(this);
    Present(about_);
}

void Form1::closeEvent(QCloseEvent* event)
{
    try {
        // A scratch file left behind by an earlier failure goes now.
        RemoveFile(ScratchPath());
    } catch (const FailureCode& failure) {
        prompter_.ShowMessage(this, FailureText(failure.Number, failure.Description), ErrorTitle);
        event->ignore();
        return;
    }
    if (gallery_)
        gallery_->close();
    if (about_)
        about_->close();
    event->accept();
}

}  // namespace pelvane

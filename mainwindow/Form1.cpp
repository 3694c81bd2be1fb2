#include "mainwindow/Form1.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <vector>

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QProcess>
#include <QStandardPaths>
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
#include "core/FileReading.h"
#include "core/ReplaceFile.h"
#include "core/Version.h"
#include "gallery/Form3.h"
#include "mainwindow/CommonDialog.h"
#include "mainwindow/Preferences.h"
#include "widgets/ElidedLabel.h"
#include "widgets/Failures.h"
#include "widgets/FileWatcher.h"
#include "widgets/Look.h"
#include "picture/Paths.h"
#include "widgets/PictureBox.h"
#include "picture/Pictures.h"
#include "widgets/Prompter.h"
#include "picture/TextureFromImage.h"
#include "picture/TextureLoader.h"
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
const QString EditTitle = QStringLiteral("Edit in Paint Program");

// The name a file is shown by in the status strip.
QString NameOf(const std::string& path)
{
    return QFileInfo(FromPath(path)).fileName();
}

// What Save as Texture proposes for a picture: the texture a bitmap was
// made from ("demo.0af.bmp" gives "demo.0af"), else the picture's name
// with ".r8"; never a name that the picture itself could have.
QString TextureNameFor(const QString& picture)
{
    const QFileInfo info(picture);
    const QString less = info.path() + u'/' + info.completeBaseName();
    return QFileInfo(less).suffix().isEmpty() ? less + QStringLiteral(".r8") : less;
}

// A local file's name with its own bytes: read from the address still
// percent-encoded, so that a name that is not UTF-8 keeps its bytes.
std::string LocalName(const QUrl& url)
{
    QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    if (!url.host().isEmpty())
        encoded.prepend("//" + url.host(QUrl::FullyEncoded).toLatin1());
    return QByteArray::fromPercentEncoding(encoded).toStdString();
}
const QString PaletteFiles = QStringLiteral(
    "GIMP palette (*.gpl) |*.gpl|JASC palette, Paint Shop Pro (*.pal) |*.pal|Adobe colour table (*.act) |*.act");

// The local files among dropped data; text and remote addresses are none.
std::vector<std::string> DroppedFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                files.push_back(LocalName(url));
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

    CommonDialog1 = new CommonDialog(QStringLiteral("CommonDialog1"), prompter_, preferences_, this);
    CommonDialog2 = new CommonDialog(QStringLiteral("CommonDialog2"), prompter_, preferences_, this);
    CreateMenus();
    paintWatcher_ = new FileWatcher(this);
    connect(paintWatcher_, &FileWatcher::changed, this, &Form1::PaintProgramSaved);

    // The client area, menu bar apart, is 4110 x 4575 twips at (1440, 1875).
    const int menuHeight = menuBar()->sizeHint().height();
    MakeFixedWindow(this, QStringLiteral("Form1"), QStringLiteral("Pelvane %1").arg(Version.data()),
                    TwipRect(1440, 1875, 4110, 4575).adjusted(0, -menuHeight, 0, 0));

    mBMPSave->setEnabled(false);
    mTexSave->setEnabled(false);
    mEdit->setEnabled(false);
    // The program starts all the same, as it did before templates were
    // checked; the strip keeps its end in view, so what is wrong comes last.
    if (const std::optional<FailureCode>& problem = state_.HeaderTemplate.Problem())
        statusText_->SetFullText(QString::fromStdString(problem->Description));
}

Form1::~Form1() = default;

void Form1::CreateMenus()
{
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
        {"mfile", "File",
         {{"mTexOpen", "Open Texture", &Form1::OpenTexture, QKeySequence::Open},
          {"mBMPopen", "Open BMP", &Form1::OpenBmp, Qt::CTRL | Qt::Key_B},
          {"mSep1", nullptr, nullptr},
          {"mTexSave", "Save as Texture", &Form1::SaveAsTexture, QKeySequence::Save},
          {"mBMPSave", "Save as BMP", &Form1::SaveAsBmp, Qt::CTRL | Qt::SHIFT | Qt::Key_S},
          {"mSep2", nullptr, nullptr},
          // Not QKeySequence::Quit, which some desktops' key schemes leave empty.
          {"mquit", "Quit", nullptr, Qt::CTRL | Qt::Key_Q}}},
        {"mAir", "Aircraft",
         {{"mAirShow", "Show aircraft textures", &Form1::ShowAircraftTextures, Qt::CTRL | Qt::Key_G}}},
        {"mTools", "Tools",
         {{"mEdit", "Edit in Paint Program", &Form1::EditInPaintProgram, Qt::CTRL | Qt::Key_E},
          {"mRecent", "Open Recent", nullptr},  // its submenu lists the files
          {"mSep3", nullptr, nullptr},
          {"mTexView", "Texture View", &Form1::ShowTextureView, Qt::CTRL | Qt::Key_T},
          {"mPalExport", "Export Palette…", &Form1::ExportPalette},
          {"mSep4", nullptr, nullptr},
          {"mPrefs", "Preferences…", &Form1::ShowPreferences}}},
        {"mHelp", "Help", {{"mAbout", "About...", &Form1::ShowAbout, QKeySequence::HelpContents}}},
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
    // Quit is the close box's path too, so both clean up alike.
    connect(findChild<QAction*>(QStringLiteral("mquit")), &QAction::triggered, this, &QWidget::close);
    mTexSave = findChild<QAction*>(QStringLiteral("mTexSave"));
    mBMPSave = findChild<QAction*>(QStringLiteral("mBMPSave"));
    mEdit = findChild<QAction*>(QStringLiteral("mEdit"));

    recentMenu_ = new QMenu(this);
    recentMenu_->setObjectName(QStringLiteral("mRecentFiles"));
    recentMenu_->setFont(WindowFont());
    findChild<QAction*>(QStringLiteral("mRecent"))->setMenu(recentMenu_);
    connect(recentMenu_, &QMenu::aboutToShow, this, &Form1::FillRecentMenu);
    FillRecentMenu();
}

void Form1::EnableSaves()
{
    mTexSave->setEnabled(true);
    mBMPSave->setEnabled(true);
    mEdit->setEnabled(true);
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

void Form1::Show(LoadedFile file)
{
    state_.ImageBuffer = std::move(file.image);
    ShowPicture(file.picture);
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
    statusText_->SetFullText(FromPath(state_.SourcePath));
    OpenTextureFile(loader_.Read(state_.SourcePath));
}

void Form1::OpenTextureFile(LoadedFile file)
{
    // Open Texture's own rule: a bitmap is refused, though it can be saved.
    if (file.isBitmap) {
        KeepUnshown(std::move(file.image));
        Loaded(file.path, false);
        EnableSaves();
        prompter_.ShowMessage(this, QStringLiteral("Oops, that seems to be a BMP file..."), ErrorTitle);
        return;
    }
    // Nothing changes until the file has been read and shown.
    loader_.Decode(file);
    const std::string path = file.path;
    const std::size_t length = file.image.size() - state_.HeaderTemplate.Header().size();
    Show(std::move(file));
    Loaded(path, true);
    EnableSaves();
    // A texture of another length than the template's shows wrong: say why.
    const std::size_t expected = state_.HeaderTemplate.TextureLength();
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
        OpenBmpFile(state_.SourcePath, [](const std::string& path) { return ReadWholeFile(path); });
}

void Form1::OpenBmpFile(const std::string& path, const std::function<Bytes(const std::string&)>& read)
{
    statusText_->SetFullText(FromPath(path));
    try {
        Bytes file = read(path);
        // The bytes become the current image, shown or not.
        Loaded(path, false);
        EnableSaves();
        try {
            // Open BMP's own rule: any picture Qt decodes, taken whole. The
            // bytes read are the bytes shown, and the bytes Save writes.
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
    statusText_->SetFullText(FromPath(path));
    // Read once: a pipe gives its bytes only once, and what was looked at
    // is what is opened. A file that cannot be read is reported as Open
    // Texture reports it.
    RunCommand([this, &path] {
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
        statusText_->SetFullText(statusText_->FullText()
                                 + (files.size() == 2 ? QStringLiteral(" (1 more dropped file was not opened)")
                                                      : QStringLiteral(" (%1 more dropped files were not opened)")
                                                            .arg(static_cast<qsizetype>(files.size()) - 1)));
}

void Form1::SaveAsTexture()
{
    state_.TargetPath = ToPath(CommonDialog2->Show(FileDialogRequest::Kind::Save, AllFiles + TextureFiles, SaveTitle,
                                                   origin_.isTexture ? FromPath(origin_.path)
                                                                     : TextureNameFor(FromPath(origin_.path))));
    if (state_.TargetPath.empty())
        return;
    // A texture goes back byte for byte, whatever its length; Save as
    // Texture's rules are for pictures, where a short file is a cut save.
    if (origin_.isTexture) {
        ReplaceFile(state_.TargetPath, BitmapToTexture(state_.ImageBuffer));
        return;
    }
    // The current image keeps its header, so that saving again, either way,
    // writes the same image.
    const std::optional<QString> report = SaveTexture(state_.TargetPath, state_.ImageBuffer, nullptr);
    if (report && !report->isEmpty())
        prompter_.ShowMessage(this, QStringLiteral("The texture was saved. ") + *report,
                              QStringLiteral("Save as Texture"));
}

std::optional<QString> Form1::SaveTexture(const std::string& target, const Bytes& image,
                                          std::optional<TextureAnswer>* kept)
{
    const QString title = QStringLiteral("Save as Texture");
    const TextureResult result =
        pelvane::SaveAsTexture(image, state_.HeaderTemplate, nullptr, [&](const TextureQuestion& question) {
            // An answer kept for the rest of an edit in the paint program,
            // where this question offers it.
            if (kept && *kept && std::count(question.answers.begin(), question.answers.end(), **kept) != 0)
                return **kept;
            const TextureAnswer answer = prompter_.AskTexture(this, question, title);
            if (kept && answer != TextureAnswer::Cancel)
                *kept = answer;
            return answer;
        });
    if (result.refusal == TextureResult::Refusal::Cancelled)
        return std::nullopt;
    if (!result.Made()) {
        prompter_.ShowMessage(this, QString::fromStdString(result.reason), title);
        return std::nullopt;
    }
    ReplaceFile(target, result.texture);
    QStringList notes;
    for (const std::string& note : result.notes)
        notes << QString::fromStdString(note);
    return notes.join(u' ');
}

void Form1::SaveAsBmp()
{
    state_.TargetPath = ToPath(CommonDialog2->Show(FileDialogRequest::Kind::Save, AllFiles + BitmapFiles, SaveTitle,
                                                   FromPath(origin_.path) + QStringLiteral(".bmp")));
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
        gallery_ = new Form3(loader_, this);
        connect(gallery_, &Form3::picked, this,
                [this](const QString& path) { RunCommand([this, path] { PickTexture(ToPath(path)); }); });
    }
    const std::optional<FailureCode> unshown = gallery_->Fill(state_.AircraftBase);
    Present(gallery_);
    if (unshown)
        ReportFailure(prompter_, this, *unshown);
}

void Form1::PickTexture(const std::string& path)
{
    // Unlike the gallery's fill, a pick reports why it cannot load.
    LoadedFile file = loader_.Load(path);
    const bool isTexture = !file.isBitmap;
    Show(std::move(file));
    // The gallery lists these already.
    Loaded(path, isTexture, false);
    EnableSaves();
}

void Form1::Loaded(const std::string& path, bool isTexture, bool keepAsRecent)
{
    origin_ = {path, isTexture};
    statusText_->SetFullText(FromPath(path));
    if (keepAsRecent)
        preferences_.AddRecentFile(QFileInfo(FromPath(path)).absoluteFilePath());
}

void Form1::EditInPaintProgram()
{
    PaintEdit edit;
    QString note;
    if (origin_.isTexture) {
        // Beside the texture, by the name pelvane-convert gives it.
        edit.texture = origin_.path;
        edit.bitmap = origin_.path + ".bmp";
        try {
            if (!WriteBitmapToEdit(edit.bitmap))
                return;
        } catch (const FailureCode& failure) {
            const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                  + QStringLiteral("/pelvane");
            QDir().mkpath(cache);
            edit.bitmap = ToPath(cache) + "/" + ToPath(NameOf(edit.bitmap));
            if (!WriteBitmapToEdit(edit.bitmap))
                return;
            note = QStringLiteral(" (its texture's folder cannot be written: %1)")
                       .arg(QString::fromStdString(failure.Description));
        }
    } else {
        // A picture of its own is edited where it lies.
        edit.bitmap = origin_.path;
    }
    edit_ = edit;
    paintWatcher_->Watch({FromPath(edit.bitmap)});
    statusText_->SetFullText(QStringLiteral("Editing %1%2").arg(FromPath(edit.bitmap), note));
    if (!StartPaintProgram(FromPath(edit.bitmap)))
        prompter_.ShowMessage(this,
                              QString::fromUtf8("The paint program could not be started. Open %1 in it yourself, or "
                                                "choose another in Tools, Preferences…")
                                  .arg(QDir::toNativeSeparators(FromPath(edit.bitmap))),
                              EditTitle);
}

bool Form1::WriteBitmapToEdit(const std::string& path)
{
    Bytes existing;
    try {
        existing = ReadWholeFile(path);
    } catch (const FailureCode& failure) {
        if (failure.Number != ENOENT)
            throw;
    }
    // Nothing is lost when no file is there, or the one there gives the
    // texture as it is, as the bitmap of an earlier edit does.
    const auto holdsTheTexture = [this, &existing] {
        if (existing == state_.ImageBuffer)
            return true;
        const TextureAssessment assessment = AssessForTexture(existing, state_.HeaderTemplate);
        if (assessment.kind != TextureAssessment::Kind::ByColour || state_.ImageBuffer.size() < HeaderSize)
            return false;
        const Bytes texture = MakeTexture(existing, assessment, TextureAnswer::MatchColours).texture;
        return std::equal(state_.ImageBuffer.begin() + HeaderSize, state_.ImageBuffer.end(), texture.begin(),
                          texture.end());
    };
    if (!existing.empty() && !holdsTheTexture()) {
        const QString text =
            // A line to each file's name, so that no name is wrapped.
            QStringLiteral("%1 is already there and shows another picture\nthan %2: perhaps a repaint not yet "
                           "saved as the texture.\n\nReplacing it loses that picture.")
                .arg(NameOf(path), NameOf(origin_.path));
        const int chosen = prompter_.Ask(this, text, EditTitle,
                                         {QStringLiteral("Edit It As It Is"), QStringLiteral("Replace It"),
                                          QStringLiteral("Cancel")},
                                         2);
        if (chosen == 0)
            return true;
        if (chosen != 1)
            return false;
    }
    ReplaceFile(path, state_.ImageBuffer);
    return true;
}

bool Form1::StartPaintProgram(const QString& bitmap) const
{
    const QString command = preferences_.PaintProgram().trimmed();
    if (command.isEmpty())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(bitmap));
    QStringList arguments = QProcess::splitCommand(command);
    if (arguments.isEmpty())
        return false;
    const QString program = arguments.takeFirst();
    return QProcess::startDetached(program, arguments << bitmap);
}

void Form1::PaintProgramSaved()
{
    // Save as Texture's question runs the event loop while it waits; a save
    // made meanwhile waits for the answer rather than asking again.
    if (takingBack_) {
        paintedAgain_ = true;
        return;
    }
    takingBack_ = true;
    do {
        paintedAgain_ = false;
        RunCommand([this] { TakeBackPaintedBitmap(); });
    } while (paintedAgain_);
    takingBack_ = false;
}

void Form1::TakeBackPaintedBitmap()
{
    if (!edit_)
        return;
    PaintEdit& edit = *edit_;
    const QString bitmapName = NameOf(edit.bitmap);
    LoadedFile painted{edit.bitmap, {}, true, {}};
    try {
        painted.image = ReadWholeFile(edit.bitmap);
        painted.picture = DecodePicture(painted.image, edit.bitmap);
    } catch (const FailureCode&) {
        statusText_->SetFullText(edit.texture.empty() ? QStringLiteral("%1 could not be read back").arg(bitmapName)
                                                      : QStringLiteral("%1 was not updated: %2 could not be read back")
                                                            .arg(NameOf(edit.texture), bitmapName));
        throw;
    }
    if (edit.texture.empty()) {
        Show(std::move(painted));
        statusText_->SetFullText(QStringLiteral("%1 reloaded").arg(bitmapName));
        return;
    }
    const QString notUpdated = QStringLiteral("%1 was not updated from %2").arg(NameOf(edit.texture), bitmapName);
    std::optional<QString> saved;
    try {
        saved = SaveTexture(edit.texture, painted.image, &edit.answer);
    } catch (...) {
        // The texture is as it was; the view shows what was painted.
        Show(std::move(painted));
        statusText_->SetFullText(notUpdated);
        throw;
    }
    if (!saved) {
        Show(std::move(painted));
        statusText_->SetFullText(notUpdated);
        return;
    }
    // The view shows the texture as it now lies on disk.
    Show(loader_.Load(edit.texture));
    // What a message box would say after Save as Texture goes to the status
    // strip here: the paint program saves often, and each save would stop
    // the user with a box.
    QString status = QStringLiteral("%1 updated from %2").arg(NameOf(edit.texture), bitmapName);
    if (!saved->isEmpty())
        status += QStringLiteral(". ") + *saved;
    statusText_->SetFullText(status);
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

void Form1::FillRecentMenu()
{
    recentMenu_->clear();
    const QStringList files = preferences_.RecentFiles();
    if (files.isEmpty()) {
        recentMenu_->addAction(QStringLiteral("No recent files"))->setEnabled(false);
        return;
    }
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        QAction* action = recentMenu_->addAction(QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(QDir::toNativeSeparators(path)));
        action->setObjectName(QStringLiteral("mRecent%1").arg(i + 1));
        connect(action, &QAction::triggered, this, [this, path] { OpenRecent(path); });
    }
}

void Form1::OpenRecent(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        preferences_.RemoveRecentFile(path);
        prompter_.ShowMessage(this,
                              QStringLiteral("%1 is no longer there; it was taken off the list.")
                                  .arg(QDir::toNativeSeparators(path)),
                              QStringLiteral("Open Recent"));
        return;
    }
    OpenFile(ToPath(path));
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
                                             QStringLiteral("Export Palette"), {},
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

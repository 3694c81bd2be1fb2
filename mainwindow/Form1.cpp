#include "mainwindow/Form1.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QTime>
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
#include "mainwindow/TemplateChoice.h"
#include "mainwindow/TemplateDialog.h"
#include "mainwindow/TextureSaving.h"
#include "widgets/Failures.h"
#include "widgets/KeepingHistory.h"
#include "widgets/Look.h"
#include "picture/Paths.h"
#include "widgets/PictureBox.h"
#include "widgets/StatusStrip.h"
#include "widgets/Translations.h"
#include "picture/Pictures.h"
#include "widgets/Prompter.h"
#include "picture/SaveAsTexture.h"
#include "textureview/TextureView.h"
#include "widgets/Twips.h"

namespace pelvane {

namespace {

// The time a file was written, as the status strip gives it.
QString CurrentTime()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

const LaterText SourceTitle = PELVANE_LATER("pelvane::Form1", "Select Source");
const LaterText SaveTitle = PELVANE_LATER("pelvane::Form1", "Save as");
const LaterText AllFiles = PELVANE_LATER("pelvane::Form1", "All files(*.*) |*.*|");
const LaterText TextureFiles = PELVANE_LATER("pelvane::Form1", "Texture files (*.r8) |*.r8");
const LaterText AircraftFiles = PELVANE_LATER("pelvane::Form1", "Aircraft Texture Files (*.*af) |*.*af");
const LaterText BitmapFiles = PELVANE_LATER("pelvane::Form1", "Bitmap files (*.bmp) |*.bmp");
const LaterText PaletteFiles = PELVANE_LATER("pelvane::Form1",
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
        [this](const HeaderTemplate& headerTemplate, const std::string& target, const Bytes& image,
               std::optional<TextureAnswer>* kept) {
            return SaveTextureAsked(this, prompter_, state_, headerTemplate, target, image, kept);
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
    connect(paintEdits_, &PaintEdits::editsChanged, this, &Form1::ListEdits);
    ListEdits();

    // The client area, menu bar apart, is 4110 x 4575 twips at (1440, 1875).
    const int menuHeight = menuBar()->sizeHint().height();
    MakeFixedWindow(this, QStringLiteral("Form1"), tr("Pelvane %1").arg(Version.data()),
                    TwipRect(1440, 1875, 4110, 4575).adjusted(0, -menuHeight, 0, 0));

    UpdateActions();
    // The program starts all the same with a template that will not do, as
    // it did before templates were checked, and the strip says what is
    // wrong with it. A template other than the usual lookup's is named too,
    // and a settings file that is ignored; the strip keeps its end in view,
    // so what is wrong comes last.
    QStringList problems;
    if (const QString status = TemplateStatus(state_, preferences_.File()); !status.isEmpty())
        problems << status;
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
        {"mfile", QT_TR_NOOP("&File"),
         {{"mTexOpen", QT_TR_NOOP("&Open Texture"), &Form1::OpenTexture, QKeySequence::Open},
          {"mBMPopen", QT_TR_NOOP("Open &BMP"), &Form1::OpenBmp, Qt::CTRL | Qt::Key_B},
          {"mSep1", nullptr, nullptr},
          {"mTexSave", QT_TR_NOOP("&Save as Texture"), &Form1::SaveAsTexture, QKeySequence::Save},
          {"mBMPSave", QT_TR_NOOP("Save &as BMP"), &Form1::SaveAsBmp, Qt::CTRL | Qt::SHIFT | Qt::Key_S},
          {"mSep2", nullptr, nullptr},
          // Not QKeySequence::Quit, which some desktops' key schemes leave empty.
          {"mquit", QT_TR_NOOP("&Quit"), nullptr, Qt::CTRL | Qt::Key_Q}}},
        {"mAir", QT_TR_NOOP("&Aircraft"),
         {{"mAirShow", QT_TR_NOOP("&Show aircraft textures"), &Form1::ShowAircraftTextures, Qt::CTRL | Qt::Key_G}}},
        {"mTools", QT_TR_NOOP("&Tools"),
         {{"mEdit", QT_TR_NOOP("&Edit in Paint Program"), &Form1::EditInPaintProgram, Qt::CTRL | Qt::Key_E},
          {"mEditAircraft", QT_TR_NOOP("Edit &Aircraft in Paint Program"), &Form1::EditAircraftInPaintProgram},
          {"mStopEdit", QT_TR_NOOP("&Stop Editing"), nullptr},  // its submenu lists the edits
          {"mRecent", QT_TR_NOOP("Open &Recent"), nullptr},  // its submenu lists the files
          {"mSep3", nullptr, nullptr},
          {"mTexView", QT_TR_NOOP("Texture &View"), &Form1::ShowTextureView, Qt::CTRL | Qt::Key_T},
          {"mPalExport", QT_TR_NOOP("Export Pa&lette…"), &Form1::ExportPalette},
          {"mHeaderTemplate", QT_TR_NOOP("Header &Template…"), &Form1::ShowHeaderTemplate},
          {"mHistory", QT_TR_NOOP("Texture &History…"), &Form1::ShowTextureHistory},
          {"mSep4", nullptr, nullptr},
          {"mPrefs", QT_TR_NOOP("&Preferences…"), &Form1::ShowPreferences}}},
        {"mHelp", QT_TR_NOOP("&Help"), {{"mAbout", QT_TR_NOOP("&About..."), &Form1::ShowAbout, QKeySequence::HelpContents}}},
    };
    for (const Menu& menu : menus) {
        QMenu* qmenu = menuBar()->addMenu(tr(menu.caption));
        qmenu->setObjectName(QString::fromLatin1(menu.name));
        qmenu->setFont(WindowFont());  // a popup is a window of its own and inherits no font
        for (const Item& item : menu.items) {
            QAction* action = item.caption ? qmenu->addAction(tr(item.caption))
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
    mEditAircraft = findChild<QAction*>(QStringLiteral("mEditAircraft"));
    mStopEdit = findChild<QAction*>(QStringLiteral("mStopEdit"));
    auto* stopMenu = new QMenu(this);
    stopMenu->setObjectName(QStringLiteral("mStopEditFiles"));
    stopMenu->setFont(WindowFont());
    mStopEdit->setMenu(stopMenu);

    auto* recent = new RecentMenu(preferences_, this);
    findChild<QAction*>(QStringLiteral("mRecent"))->setMenu(recent);
    connect(recent, &RecentMenu::chosen, this, [this](const QString& path) { OpenFile(PathOfText(path)); });
    connect(recent, &RecentMenu::gone, this, [this](const QString& path) {
        prompter_.ShowMessage(
            this,
            tr("%1 is no longer there; it was taken off the list.")
                .arg(QDir::toNativeSeparators(FromPath(PathOfText(path)))),
            tr("Open Recent"));
    });
}

void Form1::UpdateActions()
{
    for (QAction* action : {mTexSave, mBMPSave, mEdit})
        action->setEnabled(document_.IsOpen());
    mEditAircraft->setEnabled(AircraftOnShow().has_value());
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

TemplateDialog* Form1::TemplateWindow() const
{
    return templateDialog_;
}

QString Form1::StatusText() const
{
    return StatusBar1->Text();
}

QString Form1::ShownStatusText() const
{
    return StatusBar1->ShownText();
}

void Form1::RunCommand(const std::function<void()>& command)
{
    RunReportingFailure(prompter_, this, command);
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

void Form1::RequireTemplate() const
{
    if (!state_.HeaderTemplate.Exists())
        throw *state_.HeaderTemplate.Problem();
}

void Form1::OpenTexture()
{
    RequireTemplate();
    const std::string path =
        ToPath(CommonDialog1->Show(FileDialogRequest::Kind::Open, CommonDialog::Files::Textures,
                                   AllFiles + TextureFiles + u'|' + AircraftFiles, SourceTitle));
    if (!path.empty())
        OpenTextureFile(loader_.Read(AbsolutePath(path)));
}

void Form1::OpenTextureFile(LoadedFile file)
{
    // Open Texture's own rule: a bitmap is refused, though it can be saved.
    if (file.isBitmap) {
        Opened(Document(file.path, Document::Kind::Bitmap, std::move(file.image), QImage(), state_.HeaderTemplate));
        prompter_.ShowMessage(this, tr("Oops, that seems to be a BMP file..."), ErrorTitle);
        return;
    }
    RequireTemplate();
    // Nothing changes until the file has been read and shown.
    loader_.Decode(file);
    const std::optional<LengthMismatch> mismatch =
        LengthAgainstTemplate(file.image, file.isBitmap, file.note, state_.HeaderTemplate);
    const std::string note = file.note;
    Opened(Document::FromLoaded(std::move(file), state_.HeaderTemplate));
    // A square texture of its own size says so; one of another length than
    // the template's shows wrong: say why.
    if (!note.empty())
        StatusBar1->SetText(QStringLiteral("%1 (%2)").arg(FromPath(document_.Path()), QString::fromStdString(note)));
    else if (mismatch)
        StatusBar1->SetText(tr("%1 (%2 bytes; the header template expects %3)")
                                .arg(FromPath(document_.Path()), QString::number(mismatch->length),
                                     QString::number(mismatch->expected)));
}

void Form1::OpenBmp()
{
    // The bitmap of the texture on show, where there is one: never the
    // texture's own name, which is no bitmap.
    QString proposed;
    if (document_.GetKind() == Document::Kind::Texture) {
        const QFileInfo bitmap(FromPath(document_.BitmapName()));
        if (bitmap.isFile())
            proposed = bitmap.filePath();
    }
    const std::string path =
        ToPath(CommonDialog1->Show(FileDialogRequest::Kind::Open, CommonDialog::Files::Bitmaps, BitmapFiles,
                                   SourceTitle, proposed, CommonDialog::Start::Proposed));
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
                                 ? tr("Not a valid BMP file!")
                                 : tr(" Unknown Error... %1\n\n%2")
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
                            + (files.size() == 2 ? tr(" (1 more dropped file was not opened)")
                                                 : tr(" (%1 more dropped files were not opened)")
                                                       .arg(static_cast<qsizetype>(files.size()) - 1)));
}

void Form1::SaveAsTexture()
{
    RequireTemplate();
    // A copy: a save from the paint program may show another document while
    // the dialog or a question is open, and the picture on show when the
    // user chose to save is the one written.
    const Document shown = document_;
    // In the folder of the texture the picture came from, whatever folder
    // another save used last.
    const std::string target = ToPath(CommonDialog2->Show(
        FileDialogRequest::Kind::Save, CommonDialog::Files::Textures, AllFiles + TextureFiles, SaveTitle,
        FromPath(shown.ProposedTextureName()), CommonDialog::Start::Proposed));
    if (target.empty() || WouldUndoAPaintSave(shown, target, tr("Save as Texture")))
        return;
    // A texture goes back byte for byte, whatever its length; Save as
    // Texture's rules are for pictures, where a short file is a cut save.
    if (shown.TextureAsRead()) {
        if (!ReplaceKeepingHistory(TextureHistoryOf(state_), target, BitmapToTexture(shown.Image()), prompter_,
                                   this))
            return;
        ShowWritten(target);
        return;
    }
    const Bytes& image = shown.Image();
    const std::optional<QString> report =
        SaveTextureAsked(this, prompter_, state_, state_.HeaderTemplate, target, image, nullptr);
    // Cancelled or refused: the views show what they showed.
    if (!report)
        return;
    ShowWritten(target);
    if (!report->isEmpty())
        prompter_.ShowMessage(this, tr("The texture was saved. ") + *report,
                              tr("Save as Texture"));
}

bool Form1::WouldUndoAPaintSave(const Document& shown, const std::string& target, const QString& title)
{
    const bool changed = document_.Path() != shown.Path() || document_.Image() != shown.Image();
    if (!changed || (target != document_.Path() && target != document_.BitmapName()))
        return false;
    prompter_.ShowMessage(this,
                          tr("%1 changed while you chose where to save: the paint program saved it. Nothing was "
                             "saved; look at it, then save again.")
                              .arg(FromPath(target)),
                          title);
    return true;
}

void Form1::ShowWritten(const std::string& target)
{
    const QString confirmed = tr("%1 saved as texture at %2").arg(FromPath(target), CurrentTime());
    // The texture as it now lies, matched or dithered: what the simulator
    // will show. Should it not read back, the save stands all the same.
    try {
        Show(Document::FromLoaded(loader_.Load(target), state_.HeaderTemplate));
        StatusBar1->SetText(confirmed);
    } catch (const FailureCode& failure) {
        StatusBar1->SetText(tr("%1; it cannot be shown: %2").arg(confirmed, QString::fromStdString(failure.Description)));
    }
}

void Form1::ShowTextureHistory()
{
    history_->Show(document_);
}

void Form1::SaveAsBmp()
{
    // What is on show now, whatever a save from the paint program shows
    // while the dialog is open.
    const Document shown = document_;
    const std::string target =
        ToPath(CommonDialog2->Show(FileDialogRequest::Kind::Save, CommonDialog::Files::Bitmaps, AllFiles + BitmapFiles,
                                   SaveTitle, FromPath(shown.BitmapName())));
    if (target.empty() || WouldUndoAPaintSave(shown, target, tr("Save as BMP")))
        return;
    // Replaced whole: a longer old file must not leave its tail behind.
    ReplaceFile(target, shown.Image());
    StatusBar1->SetText(tr("%1 saved as bitmap at %2").arg(FromPath(target), CurrentTime()));
}

void Form1::ShowAircraftTextures()
{
    RequireTemplate();
    // A cancelled dialog, or a name too short to hold an extension, changes
    // nothing.
    const std::optional<std::string> base =
        AircraftBaseOf(ToPath(CommonDialog1->Show(FileDialogRequest::Kind::Open, CommonDialog::Files::Textures,
                                                  AircraftFiles, SourceTitle)));
    if (!base)
        return;
    // An open gallery is filled again, so that its thumbnails always show
    // what a pick will load.
    if (!gallery_) {
        gallery_ = new Form3(loader_, this);
        connect(gallery_, &Form3::picked, this,
                [this](const QString& path) { RunCommand([this, path] { PickTexture(ToPath(path)); }); });
        connect(gallery_, &Form3::editAircraft, this,
                [this](const std::string& aircraft) { RunCommand([this, aircraft] { EditAircraft(aircraft); }); });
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
    RequireTemplate();
    Opened(Document::FromLoaded(loader_.Load(AbsolutePath(path)), state_.HeaderTemplate), false);
}

void Form1::EditInPaintProgram()
{
    paintEdits_->Start(document_);
}

std::optional<std::string> Form1::AircraftOnShow() const
{
    if (document_.GetKind() != Document::Kind::Texture)
        return std::nullopt;
    const std::string& path = document_.Path();
    // One of the slots ".0af" to ".9af", in any case.
    for (int slot = 0; slot < AircraftSlots; ++slot) {
        const QString suffix = FromPath(SlotSuffix(slot));
        if (FromPath(path).endsWith(suffix, Qt::CaseInsensitive))
            return AircraftBaseOf(path);
    }
    return std::nullopt;
}

void Form1::EditAircraftInPaintProgram()
{
    if (const std::optional<std::string> base = AircraftOnShow())
        EditAircraft(*base);
}

void Form1::EditAircraft(const std::string& base)
{
    // Every slot there is, each read before any edit starts, so that a
    // texture that cannot be read starts none.
    std::vector<Document> textures;
    for (int slot = 0; slot < AircraftSlots; ++slot) {
        const std::string path = AbsolutePath(SlotPath(base, slot));
        if (QFileInfo::exists(FromPath(path)))
            textures.push_back(Document::FromLoaded(loader_.Load(path), state_.HeaderTemplate));
    }
    if (textures.empty()) {
        StatusBar1->SetText(tr("%1 has no textures to edit").arg(FromPath(base)));
        return;
    }
    paintEdits_->Start(textures);
}

void Form1::ListEdits()
{
    QMenu* menu = mStopEdit->menu();
    menu->clear();
    const std::vector<PaintEdits::EditedFile> edits = paintEdits_->Edits();
    mStopEdit->setEnabled(!edits.empty());
    int number = 0;
    for (const PaintEdits::EditedFile& edit : edits) {
        // A name's own "&" is no Alt key.
        QString caption = QDir::toNativeSeparators(FromPath(edit.bitmap)).replace(u'&', QStringLiteral("&&"));
        if (++number <= 9)
            caption = QStringLiteral("&%1 ").arg(number) + caption;
        QAction* stop = menu->addAction(caption);
        stop->setObjectName(QStringLiteral("mStopEdit%1").arg(number));
        connect(stop, &QAction::triggered, this, [this, bitmap = edit.bitmap] { paintEdits_->Stop(bitmap); });
    }
    if (edits.size() > 1) {
        menu->addSeparator();
        QAction* all = menu->addAction(tr("Stop &All"));
        all->setObjectName(QStringLiteral("mStopEditAll"));
        connect(all, &QAction::triggered, paintEdits_, &PaintEdits::StopAll);
    }
}

void Form1::ShowPreferences()
{
    const std::optional<QString> command =
        prompter_.AskText(this, tr("Preferences"),
                          tr("Paint program (a command; the bitmap's name is added at its end).\n"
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
    RequireTemplate();
    const QString name = CommonDialog2->Show(FileDialogRequest::Kind::Save, CommonDialog::Files::Palettes, PaletteFiles,
                                             tr("Export Palette"), FromPath(document_.PaletteName()),
                                             CommonDialog::Start::Remembered, FileDialogRequest::Extension::FromFilter);
    if (name.isEmpty())
        return;
    pelvane::ExportPalette(ToPath(name), state_.HeaderTemplate);
    StatusBar1->SetText(tr("Palette exported to %1 at %2").arg(name, CurrentTime()));
}

void Form1::ShowHeaderTemplate()
{
    if (!templateDialog_) {
        templateDialog_ = new TemplateDialog(state_, prompter_, this);
        connect(templateDialog_, &TemplateDialog::chosen, this,
                [this](const HeaderTemplate& chosen) { UseChosenTemplate(chosen); });
    }
    Present(templateDialog_);
}

void Form1::UseChosenTemplate(const HeaderTemplate& chosen)
{
    UseTemplate(state_, preferences_.File(), chosen);
    // What is on show is shown anew with it: a texture read again through
    // the loader, a bitmap as it is, with the new template to save it by.
    if (textureView_)
        textureView_->SetTemplate(state_.HeaderTemplate);
    if (document_.GetKind() == Document::Kind::Texture)
        RunCommand([this] { Show(Document::FromLoaded(loader_.Load(document_.Path()), state_.HeaderTemplate)); });
    else if (document_.IsOpen())
        Show(Document(document_.Path(), Document::Kind::Bitmap, document_.Image(), document_.Picture(),
                      state_.HeaderTemplate));
    if (gallery_)
        if (const std::optional<FailureCode> unshown = gallery_->Fill(gallery_->Base()))
            ReportFailure(prompter_, this, *unshown);
    const QString status = TemplateStatus(state_, preferences_.File());
    StatusBar1->SetText(status.isEmpty() ? tr("Header template: %1")
                                               .arg(QDir::toNativeSeparators(FromPath(state_.HeaderTemplate.Place())))
                                         : status);
    if (templateDialog_)
        templateDialog_->Refresh();
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Saves made after quitting reach no texture: the user says so first.
    // (A picture edited as itself loses nothing: its saves are the file.)
    const std::vector<PaintEdits::EditedFile> going = paintEdits_->Edits();
    const auto edits = static_cast<std::size_t>(std::count_if(
        going.begin(), going.end(), [](const PaintEdits::EditedFile& edit) { return !edit.texture.empty(); }));
    if (edits != 0) {
        const QString text =
            edits == 1 ? tr("1 texture is being edited in your paint program; saves made after quitting will not "
                            "reach it.")
                       : tr("%1 textures are being edited in your paint program; saves made after quitting will not "
                            "reach them.")
                             .arg(edits);
        // Cancel, the last button, is the default and Escape's.
        if (prompter_.Ask(this, text, tr("Quit"), {tr("Quit"), tr("Cancel")}, 1) != 0) {
            event->ignore();
            return;
        }
    }
    if (gallery_)
        gallery_->close();
    if (about_)
        about_->close();
    if (textureView_)
        textureView_->close();
    if (templateDialog_)
        templateDialog_->close();
    event->accept();
}

}  // namespace pelvane

#include "moc_Form1.cpp"

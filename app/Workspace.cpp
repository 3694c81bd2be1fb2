#include "app/Workspace.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include "app/Clock.h"
#include "app/FileWatcher.h"
#include "app/KeepingHistory.h"
#include "app/PaintEdits.h"
#include "app/Preferences.h"
#include "app/TemplateChoice.h"
#include "app/TextureSaving.h"
#include "core/Conversions.h"
#include "core/FileReading.h"
#include "core/Names.h"
#include "core/Palette.h"
#include "core/ReplaceFile.h"
#include "picture/Counts.h"
#include "picture/Paths.h"
#include "picture/Pictures.h"
#include "widgets/Failures.h"
#include "widgets/Prompter.h"

namespace pelvane {

Workspace::Workspace(AppState& state, Preferences& preferences, Prompter& prompter, QObject* parent)
    : QObject(parent),
      state_(state),
      preferences_(preferences),
      prompter_(prompter),
      loader_(state.HeaderTemplate, state.ScratchFolder),
      history_(TextureHistoryOf(state)),
      edits_(new PaintEdits(loader_, history_, prompter_, preferences_, this)),
      watcher_(new FileWatcher(this))
{
    connect(edits_, &PaintEdits::status, this, &Workspace::status);
    connect(edits_, &PaintEdits::failed, this, &Workspace::failed);
    connect(edits_, &PaintEdits::editsChanged, this, &Workspace::editsChanged);
    connect(edits_, &PaintEdits::updated, this, [this](const Document& shown, const QString& text) {
        Show(shown, Reason::TakenBack);
        emit historyChanged(shown.Path());
        emit status(text);
    });
    connect(watcher_, &FileWatcher::changedFiles, this, &Workspace::ChangedOnDisk);
}

Workspace::~Workspace() = default;

void Workspace::SetWindow(QWidget* window)
{
    window_ = window;
    edits_->SetWindow(window);
}

void Workspace::RequireTemplate() const
{
    if (!state_.HeaderTemplate.Exists())
        throw *state_.HeaderTemplate.Problem();
}

std::string Workspace::BitmapToOpen() const
{
    if (document_.GetKind() != Document::Kind::Texture)
        return {};
    const std::string bitmap = document_.BitmapName();
    return QFileInfo(FromPath(bitmap)).isFile() ? bitmap : std::string();
}

QString Workspace::StartStatus() const
{
    // The strip keeps its end in view, so what is wrong comes last.
    QStringList problems;
    if (const QString status = TemplateStatus(state_, preferences_.File()); !status.isEmpty())
        problems << status;
    if (const QString problem = preferences_.File().Problem(); !problem.isEmpty())
        problems << problem;
    return problems.join(QStringLiteral(" "));
}

void Workspace::Show(Document document, Reason reason)
{
    document_ = std::move(document);
    reason_ = reason;
    stale_ = false;
    Follow();
    emit documentChanged(document_, reason);
}

void Workspace::Opened(Document document, Reason reason)
{
    // The bytes a texture had when first opened: Revert to Opened.
    if (document.TextureAsRead())
        opened_.emplace(document.Path(), BitmapToTexture(document.Image()));
    Show(std::move(document), reason);
    emit status(FromPath(document_.Path()));
    // The gallery lists its files already.
    if (reason == Reason::Opened)
        preferences_.AddRecentFile(TextOfPath(document_.Path()));
}

void Workspace::Open(const std::string& name)
{
    const std::string path = AbsolutePath(name);
    LoadedFile file = loader_.Read(path);
    if (file.isBitmap)
        OpenBitmapBytes(path, std::move(file.image));
    else
        OpenTextureFile(std::move(file));
}

void Workspace::OpenTexture(const std::string& path)
{
    RequireTemplate();
    OpenTextureFile(loader_.Read(AbsolutePath(path)));
}

void Workspace::OpenTextureFile(LoadedFile file)
{
    // Open Texture's own rule: a bitmap is refused, though it can be saved.
    if (file.isBitmap) {
        Opened(Document::OfBitmap(file.path, std::move(file.image), QImage(), state_.HeaderTemplate), Reason::Opened);
        prompter_.ShowMessage(window_, tr("Oops, that seems to be a BMP file..."), ErrorTitle);
        return;
    }
    RequireTemplate();
    // Nothing changes until the file has been read and shown.
    loader_.Decode(file);
    const std::optional<LengthMismatch> mismatch =
        LengthAgainstTemplate(file.image, file.isBitmap, file.note, state_.HeaderTemplate);
    const std::string note = file.note;
    Opened(Document::FromLoaded(std::move(file), state_.HeaderTemplate), Reason::Opened);
    // A square texture of its own size says so; one of another length than
    // the template's shows wrong: say why.
    if (!note.empty())
        emit status(QStringLiteral("%1 (%2)").arg(FromPath(document_.Path()), QString::fromStdString(note)));
    else if (mismatch)
        emit status(tr("%1 (%2 bytes; the header template expects %3)")
                        .arg(FromPath(document_.Path()), QString::number(mismatch->length),
                             QString::number(mismatch->expected)));
}

void Workspace::OpenBitmap(const std::string& path)
{
    try {
        OpenBitmapBytes(AbsolutePath(path), ReadWholeFile(AbsolutePath(path)));
    } catch (const BitmapOpenFailure&) {
        throw;
    } catch (const FailureCode& failure) {
        throw BitmapOpenFailure(failure);
    }
}

void Workspace::OpenBitmapBytes(const std::string& path, Bytes file)
{
    // Open BMP's own rule: any picture Qt decodes, taken whole. The bytes
    // read are the bytes shown, and the bytes Save writes.
    QImage picture;
    try {
        picture = DecodePicture(file, path);
    } catch (const FailureCode& failure) {
        throw BitmapOpenFailure(failure);
    }
    Opened(Document::OfBitmap(path, std::move(file), std::move(picture), state_.HeaderTemplate), Reason::Opened);
}

void Workspace::Pick(const std::string& path)
{
    // Unlike the gallery's fill, a pick reports why it cannot load.
    RequireTemplate();
    Opened(Document::FromLoaded(loader_.Load(AbsolutePath(path)), state_.HeaderTemplate), Reason::Picked);
}

bool Workspace::StillAsShown(const Document& shown, const std::string& target, const QString& title)
{
    const bool changed = document_.Path() != shown.Path() || document_.Image() != shown.Image();
    const bool itsFile = target == document_.Path() || target == document_.BitmapName();
    if (!itsFile)
        return true;
    if (!changed) {
        // The file changed on disk in a way the view could not follow: what
        // is on show is older than the file.
        if (!stale_ || target != document_.Path())
            return true;
        return prompter_.Ask(window_,
                             tr("%1 changed on disk, and the view still shows it as it was. Write what is on show "
                                "over it?")
                                 .arg(FromPath(target)),
                             title, {tr("Write Over It"), tr("Cancel")}, 1)
               == 0;
    }
    prompter_.ShowMessage(window_,
                          reason_ == Reason::ChangedOnDisk
                              ? tr("%1 changed on disk while you chose where to save. Nothing was saved; look at it, "
                                   "then save again.")
                                    .arg(FromPath(target))
                              : tr("%1 changed while you chose where to save: the paint program saved it. Nothing was "
                                   "saved; look at it, then save again.")
                                    .arg(FromPath(target)),
                          title);
    return false;
}

void Workspace::SaveAsTexture(const Document& shown, const std::string& target)
{
    // By the template the picture was read with: the one in use, or the one
    // an edit in the paint program started with.
    const HeaderTemplate& headerTemplate = shown.Template().Exists() ? shown.Template() : state_.HeaderTemplate;
    RequireTemplate();
    const QString title = tr("Save as Texture");
    if (!StillAsShown(shown, target, title))
        return;
    // The time the texture was written, after any question.
    const auto confirmed = [&] { return tr("%1 saved as texture at %2").arg(FromPath(target), ClockTime()); };
    // A texture goes back byte for byte, whatever its length; Save as
    // Texture's rules are for pictures, where a short file is a cut save.
    if (shown.TextureAsRead()) {
        const Bytes texture = BitmapToTexture(shown.Image());
        if (ReplaceKeepingHistory(history_, target, texture, prompter_, window_))
            ShowWritten(target, texture, Reason::Saved, confirmed());
        return;
    }
    const std::optional<SavedTexture> saved =
        SaveTextureAsked(window_, prompter_, history_, headerTemplate, target, shown.Image(), nullptr);
    // Cancelled or refused: the views show what they showed.
    if (!saved)
        return;
    ShowWritten(target, saved->texture, Reason::Saved, confirmed());
    if (!saved->notes.isEmpty())
        prompter_.ShowMessage(window_, tr("The texture was saved. ") + saved->notes, title);
}

void Workspace::ShowWritten(const std::string& target, const Bytes& texture, Reason reason, const QString& text)
{
    emit historyChanged(target);
    // The texture as it now lies, matched or dithered: what the simulator
    // will show, made from the bytes written. Should it not show, the save
    // stands all the same.
    try {
        Show(Document::FromLoaded(loader_.FromBytes(target, texture), state_.HeaderTemplate), reason);
        emit status(text);
    } catch (const FailureCode& failure) {
        emit status(tr("%1; it cannot be shown: %2").arg(text, QString::fromStdString(failure.Description)));
    }
}

void Workspace::SaveAsBmp(const Document& shown, const std::string& target)
{
    if (!StillAsShown(shown, target, tr("Save as BMP")))
        return;
    // Replaced whole: a longer old file must not leave its tail behind.
    ReplaceFile(target, shown.Image());
    emit status(tr("%1 saved as bitmap at %2").arg(FromPath(target), ClockTime()));
}

void Workspace::ExportPalette(const std::string& target)
{
    RequireTemplate();
    pelvane::ExportPalette(target, state_.HeaderTemplate);
    emit status(tr("Palette exported to %1 at %2").arg(FromPath(target), ClockTime()));
}

bool Workspace::PutBack(const std::string& texture, const Bytes& bytes)
{
    if (!ReplaceKeepingHistory(history_, texture, bytes, prompter_, window_))
        return false;
    // An edit of the texture goes on from what was put back.
    try {
        edits_->TextureRestored(texture, bytes);
    } catch (const FailureCode& failure) {
        emit failed(failure);
    }
    emit historyChanged(texture);
    const QString restored =
        edits_->Editing(texture)
            ? tr("%1 restored at %2; it is being edited, and the paint program's next save replaces it")
                  .arg(FromPath(texture), ClockTime())
            : tr("%1 restored at %2").arg(FromPath(texture), ClockTime());
    // The texture on show is shown as it now is; another is left alone.
    if (document_.Path() == texture)
        ShowWritten(texture, bytes, Reason::Restored, restored);
    else
        emit status(restored);
    return true;
}

bool Workspace::Restore(const std::string& texture, const TextureVersion& version)
{
    return PutBack(texture, history_.ReadVersion(version));
}

bool Workspace::RevertToOpened(const std::string& texture)
{
    const auto opened = opened_.find(texture);
    return opened != opened_.end() && PutBack(texture, opened->second);
}

std::optional<Bytes> Workspace::OpenedBytes(const std::string& texture) const
{
    const auto opened = opened_.find(texture);
    return opened == opened_.end() ? std::nullopt : std::optional<Bytes>(opened->second);
}

void Workspace::UseTemplate(HeaderTemplate chosen)
{
    pelvane::UseTemplate(state_, preferences_.File(), std::move(chosen));
    emit templateChanged();
    // What is on show is shown anew with it: a texture read again through
    // the loader, a bitmap as it is, with the new template to save it by.
    try {
        if (document_.GetKind() == Document::Kind::Texture)
            Show(Document::FromLoaded(loader_.Load(document_.Path()), state_.HeaderTemplate),
                 Reason::TemplateChanged);
        else if (document_.IsOpen())
            Show(document_.WithTemplate(state_.HeaderTemplate), Reason::TemplateChanged);
    } catch (const FailureCode& failure) {
        emit failed(failure);
    }
    const QString status = TemplateStatus(state_, preferences_.File());
    emit this->status(status.isEmpty() ? tr("Header template: %1")
                                             .arg(QDir::toNativeSeparators(FromPath(state_.HeaderTemplate.Place())))
                                       : status);
}

void Workspace::MakeTemplate(const Bytes& header, const std::string& target)
{
    QDir().mkpath(QFileInfo(FromPath(target)).path());
    if (ReplaceKeepingHistory(history_, target, header, prompter_, window_))
        UseTemplate(UsableTemplateAt(target));
}

void Workspace::EditCurrent()
{
    edits_->Start(document_);
}

std::optional<std::string> Workspace::AircraftOnShow() const
{
    if (document_.GetKind() != Document::Kind::Texture)
        return std::nullopt;
    const std::string& path = document_.Path();
    // One of the slots ".0af" to ".9af", in any case.
    for (int slot = 0; slot < AircraftSlots; ++slot)
        if (FromPath(path).endsWith(FromPath(SlotSuffix(slot)), Qt::CaseInsensitive))
            return AircraftBaseOf(path);
    return std::nullopt;
}

void Workspace::EditAircraftOnShow()
{
    if (const std::optional<std::string> base = AircraftOnShow())
        EditAircraft(*base);
}

void Workspace::EditAircraft(const std::string& base)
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
        emit status(tr("%1 has no textures to edit").arg(FromPath(base)));
        return;
    }
    edits_->Start(textures);
}

void Workspace::SetPaintProgram(const QString& command)
{
    if (!preferences_.SetPaintProgram(command.trimmed()))
        prompter_.ShowMessage(window_,
                              tr("The paint program was left as it was: a command of more than %1 characters "
                                 "is not kept.")
                                  .arg(CountText(Preferences::LongestValue)),
                              tr("Preferences"));
}

bool Workspace::MayQuit()
{
    // Saves made after quitting reach no texture: the user says so first.
    // (A picture edited as itself loses nothing: its saves are the file.)
    const std::vector<PaintEdits::EditedFile> going = edits_->Edits();
    const auto edits = static_cast<std::size_t>(std::count_if(
        going.begin(), going.end(), [](const PaintEdits::EditedFile& edit) { return !edit.texture.empty(); }));
    if (edits == 0)
        return true;
    const QString text =
        edits == 1 ? tr("1 texture is being edited in your paint program; saves made after quitting will not "
                        "reach it.")
                   : tr("%1 textures are being edited in your paint program; saves made after quitting will not "
                        "reach them.")
                         .arg(edits);
    // Cancel, the last button, is the default and Escape's.
    return prompter_.Ask(window_, text, tr("Quit"), {tr("Quit"), tr("Cancel")}, 1) == 0;
}

void Workspace::Follow()
{
    // The file on show as read: a picture painted for a texture and not
    // put back is no file's content, and the watch of its edit follows it.
    if (document_.IsOpen() && (document_.TextureAsRead() || document_.GetKind() == Document::Kind::Bitmap))
        watcher_->Watch(std::vector<std::string>{document_.Path()});
    else
        watcher_->Watch(std::vector<std::string>{});
}

void Workspace::ChangedOnDisk()
{
    if (!document_.IsOpen())
        return;
    const std::string path = document_.Path();
    const QString name = FromPath(FileName(path)), when = ClockTime();
    try {
        Document now;
        if (document_.GetKind() == Document::Kind::Bitmap) {
            // A picture shown as itself is read as itself again.
            Bytes bytes = ReadWholeFile(path);
            // What this program wrote or showed already: no change to follow.
            if (bytes == document_.Image())
                return;
            QImage picture = DecodePicture(bytes, path);
            now = Document::OfBitmap(path, std::move(bytes), std::move(picture), state_.HeaderTemplate);
        } else {
            LoadedFile file = loader_.Read(path);
            if (file.image == document_.Image())
                return;
            loader_.Decode(file);
            now = Document::FromLoaded(std::move(file), state_.HeaderTemplate);
        }
        stale_ = false;
        Show(std::move(now), Reason::ChangedOnDisk);
        emit historyChanged(path);
        emit status(tr("%1 changed on disk at %2").arg(name, when));
    } catch (const FailureCode& failure) {
        // What is on show stays, and a save over the file asks first.
        stale_ = true;
        emit status(failure.Number == ENOENT
                        ? tr("%1 is no longer on disk (at %2)").arg(name, when)
                        : tr("%1 changed on disk at %2 and cannot be shown: %3")
                              .arg(name, when, QString::fromStdString(failure.Description)));
    }
}

}  // namespace pelvane

#include "moc_Workspace.cpp"

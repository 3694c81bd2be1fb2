#include "app/PaintEdits.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include "core/AppState.h"
#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "core/FileReading.h"
#include "core/Names.h"
#include "core/OwnFiles.h"
#include "core/ReplaceFile.h"
#include "core/StartProgram.h"
#include "app/Clock.h"
#include "app/KeepingHistory.h"
#include "app/Preferences.h"
#include "app/TextureSaving.h"
#include "picture/Paths.h"
#include "picture/Pictures.h"
#include "picture/SaveAsTexture.h"
#include "picture/TextureLoader.h"
#include "widgets/Failures.h"
#include "app/FileWatcher.h"
#include "widgets/Prompter.h"

namespace pelvane {

namespace {

QString EditTitle()
{
    return PaintEdits::tr("Edit in Paint Program");
}

// The name a file is shown by in the status strip and in questions.
QString NameOf(const std::string& path)
{
    return FromPath(FileName(path));
}

QByteArray Fingerprint(const Bytes& bytes)
{
    return QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
        QCryptographicHash::Sha256);
}

}  // namespace

PaintEdits::PaintEdits(const TextureLoader& loader, const TextureHistory& history, Prompter& prompter,
                       Preferences& preferences, QObject* parent)
    : QObject(parent),
      loader_(loader),
      prompter_(prompter),
      preferences_(preferences),
      history_(history),
      watcher_(new FileWatcher(this)),
      textures_(new FileWatcher(this))
{
    connect(watcher_, &FileWatcher::changedFiles, this, &PaintEdits::BitmapsSaved);
    connect(textures_, &FileWatcher::changedFiles, this, &PaintEdits::TexturesChanged);
}

void PaintEdits::Start(const Document& document)
{
    Start(std::vector<Document>{document});
}

void PaintEdits::Start(const std::vector<Document>& documents)
{
    std::vector<std::string> bitmaps;
    QString note;
    bool added = false;
    // A texture folder that cannot be written is said once here, for each
    // such folder, rather than at each save the paint program makes.
    std::set<std::string> foldersTold;
    const auto follow = [&] {
        if (!added)
            return;
        Follow();
        emit editsChanged();
    };
    try {
        for (const Document& document : documents) {
            // A document being edited already: its paint program again, on
            // the bitmap as it is.
            const auto going = std::find_if(edits_.begin(), edits_.end(), [&](const Edit& edit) {
                return document.GetKind() == Document::Kind::Texture ? edit.texture == document.Path()
                                                                     : edit.bitmap == document.Path();
            });
            if (going != edits_.end()) {
                bitmaps.push_back(going->bitmap);
                continue;
            }
            QString itsNote;
            std::optional<Edit> edit = Prepare(document, itsNote);
            if (!edit)
                continue;
            if (note.isEmpty())
                note = itsNote;
            bitmaps.push_back(edit->bitmap);
            const std::string texture = edit->texture;
            // The bitmap edited as itself until now is this texture's from
            // here on: its saves go back to the texture.
            std::erase_if(edits_,
                          [&](const Edit& other) { return other.texture.empty() && other.bitmap == edit->bitmap; });
            edits_.push_back(std::move(*edit));
            added = true;
            if (texture.empty() || !foldersTold.insert(FolderOf(texture)).second)
                continue;
            if (const std::string problem = FolderWriteProblem(texture); !problem.empty())
                prompter_.ShowMessage(window_,
                                      tr("The folder of %1 cannot be written (%2), so the paint program's saves "
                                         "cannot be put back as %1. The view shows each of them: save it elsewhere "
                                         "with Save as Texture.")
                                          .arg(NameOf(texture), QString::fromStdString(problem)),
                                      EditTitle());
        }
    } catch (...) {
        // The edits started before are followed all the same.
        follow();
        throw;
    }
    follow();
    if (bitmaps.empty())
        return;
    const QString first = FromPath(bitmaps.front());
    emit status(bitmaps.size() == 1
                    ? tr("Editing %1%2").arg(first, note)
                    : tr("Editing %1 and %2 more%3").arg(first, QString::number(bitmaps.size() - 1), note));
    StartPaintProgram(bitmaps);
}

std::optional<PaintEdits::Edit> PaintEdits::Prepare(const Document& document, QString& note)
{
    Edit edit{{}, {}, document.Template()};
    if (document.GetKind() != Document::Kind::Texture) {
        // A picture of its own is edited where it lies.
        edit.bitmap = AbsolutePath(document.Path());
        return edit;
    }
    // Beside the texture, by the name pelvane-convert gives it, when
    // nothing is there or the user's own file; else in the cache folder.
    edit.texture = AbsolutePath(document.Path());
    edit.bitmap = BitmapNameFor(edit.texture);
    try {
        edit.textureBytes = ReadRegularFile(edit.texture, false);
    } catch (const FailureCode&) {
        // A texture not there yet, or no regular file: any bytes it gets are news.
    }
    const FoundFile found = LookAtFile(edit.bitmap);
    std::optional<Bytes> foreign;
    if (found.kind == FoundFile::Kind::Missing || found.kind == FoundFile::Kind::Own) {
        try {
            if (!WriteBitmapToEdit(edit.bitmap, document))
                return std::nullopt;
        } catch (const FailureCode& failure) {
            const std::string folderProblem = FolderWriteProblem(edit.bitmap);
            note = folderProblem.empty()
                       ? tr(" (%1 cannot be written beside its texture: %2)")
                             .arg(NameOf(edit.bitmap), QString::fromStdString(failure.Description))
                       : tr(" (its texture's folder cannot be written: %1)").arg(QString::fromStdString(folderProblem));
        }
    } else {
        note = tr(" (%1 beside its texture is %2)").arg(NameOf(edit.bitmap), QString::fromStdString(found.what));
        if (found.kind == FoundFile::Kind::Foreign) {
            try {
                foreign = ReadRegularFile(edit.bitmap, false);
            } catch (const FailureCode&) {
            }
        }
    }
    if (note.isEmpty())
        return edit;
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/pelvane");
    // Two textures of one name in two folders edited at once get a bitmap
    // each: the second in a folder named after its texture's folder.
    const std::string name = FileName(edit.bitmap);
    if (std::any_of(edits_.begin(), edits_.end(), [&](const Edit& other) {
            return other.texture != edit.texture && other.bitmap == AbsolutePath(ToPath(cache) + "/" + name);
        }))
        cache += QLatin1Char('/')
                 + QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromStdString(FolderOf(edit.texture)),
                                                                QCryptographicHash::Sha256)
                                           .toHex()
                                           .left(16));
    QDir().mkpath(cache);
    edit.bitmap = AbsolutePath(ToPath(cache) + "/" + name);
    // A copy of the user's own there may be a repaint of his: that is what
    // the question is about then.
    if (LookAtFile(edit.bitmap).kind != FoundFile::Kind::Missing)
        foreign.reset();
    if (!WriteBitmapToEdit(edit.bitmap, document, foreign ? &*foreign : nullptr, found.what))
        return std::nullopt;
    return edit;
}

bool PaintEdits::WriteBitmapToEdit(const std::string& path, const Document& document, const Bytes* foreign,
                                   const std::string& owner)
{
    Bytes existing;
    if (foreign) {
        existing = *foreign;
    } else {
        try {
            existing = ReadRegularFile(path, true);
        } catch (const FailureCode& failure) {
            if (failure.Number != ENOENT)
                throw;
        }
    }
    const Bytes& image = document.Image();
    if (existing.empty() || existing == image) {
        ReplaceFile(path, image);
        Remember(path, image);
        return true;
    }
    const auto holdsTheTexture = [&] {
        return image.size() >= HeaderSize
               && WhatPictureHolds(existing, Bytes(image.begin() + HeaderSize, image.end()), document.Template())
                      == HeldPicture::TheTexture;
    };
    // The texture's own bitmap, as this program writes it: the template's
    // header and the texture's length, whatever the pixels.
    const bool plain = existing.size() == image.size() && image.size() >= HeaderSize
                       && std::equal(image.begin(), image.begin() + HeaderSize, existing.begin());
    // Another user's bitmap is not the file at `path`: what this program
    // wrote there says nothing of it.
    if (!foreign) {
        // A bitmap that holds more than its texture (full colour, another
        // size or palette, colours the palette lacks), painted and taken
        // back or giving the texture as it is, is the user's master: never
        // replaced, the edit goes on in it as it is.
        const bool remembered = Remembered(path, existing);
        if (!plain && (remembered || holdsTheTexture()))
            return true;
        // What this program wrote or took back, in the texture's own
        // header: the texture has it, or its history.
        if (plain && (remembered || holdsTheTexture())) {
            ReplaceFile(path, image);
            Remember(path, image);
            return true;
        }
    } else if (holdsTheTexture()) {
        ReplaceFile(path, image);
        Remember(path, image);
        return true;
    }
    // A line to each file's name, so that no name is wrapped.
    const QString text =
        foreign ? tr("%1 is already there beside %2, and it is %3:\nit shows another picture than %2.\n\nEither "
                     "way the edit is a copy in your cache folder,\nand that file stays as it is.")
                      .arg(NameOf(path), NameOf(document.Path()), QString::fromStdString(owner))
                : tr("%1 is already there and shows another picture\nthan %2: perhaps a repaint not yet "
                     "saved as the texture.\n\nReplacing it keeps that picture only in the texture history.")
                      .arg(NameOf(path), NameOf(document.Path()));
    const int chosen =
        prompter_.Ask(window_, text, EditTitle(), {tr("Edit It As It Is"), tr("Replace It"), tr("Cancel")}, 2);
    if (chosen == 0) {
        // Another user's picture is edited as the user's own copy.
        if (foreign) {
            ReplaceFile(path, existing);
            Remember(path, existing);
        }
        return true;
    }
    if (chosen != 1)
        return false;
    // A fresh bitmap from the texture: the picture it replaces is kept in
    // the history first.
    if (!foreign && !ReplaceKeepingHistory(history_, path, image, prompter_, window_))
        return false;
    if (foreign)
        ReplaceFile(path, image);
    Remember(path, image);
    return true;
}

Bytes PaintEdits::ReadBitmapBack(const Edit& edit) const
{
    // The user's own bitmap alone: another user's file put in its place is
    // never taken for the user's repaint.
    return ReadRegularFile(edit.bitmap, !edit.texture.empty());
}

void PaintEdits::StartPaintProgram(const std::vector<std::string>& bitmaps) const
{
    // Each bitmap's whole name by its own bytes, which a name that is not
    // UTF-8 would not keep as text, and never taken for an option.
    std::vector<std::string> failed;
    const QString command = preferences_.PaintProgram().trimmed();
    if (command.isEmpty()) {
        // The desktop's own program: one request for each file, by a
        // whole file:/// URL. A platform with no desktop services of its
        // own (offscreen, say) asks xdg-open, as the desktop would.
        for (const std::string& bitmap : bitmaps) {
            const QUrl url = UrlOf(FileArgument(AbsolutePath(bitmap)));
            if (!QDesktopServices::openUrl(url)
                && !StartDetached({"xdg-open", url.toString(QUrl::FullyEncoded).toStdString()}))
                failed.push_back(bitmap);
        }
    } else {
        // The command gets every bitmap in one call.
        std::vector<std::string> arguments;
        for (const QString& argument : QProcess::splitCommand(command))
            arguments.push_back(ToPath(argument));
        if (arguments.empty() || arguments.front().empty()) {
            failed = bitmaps;
        } else {
            for (const std::string& bitmap : bitmaps)
                arguments.push_back(FileArgument(AbsolutePath(bitmap)));
            if (!StartDetached(arguments))
                failed = bitmaps;
        }
    }
    if (failed.empty())
        return;
    QStringList shown;
    for (const std::string& bitmap : failed)
        shown << QDir::toNativeSeparators(FromPath(bitmap));
    prompter_.ShowMessage(window_,
                          tr("The paint program could not be started. Open %1 in it yourself, or "
                             "choose another in Tools, Preferences\u2026")
                              .arg(shown.join(QStringLiteral(", "))),
                          EditTitle());
}

std::vector<PaintEdits::EditedFile> PaintEdits::Edits() const
{
    std::vector<EditedFile> edits;
    for (const Edit& edit : edits_)
        edits.push_back({edit.bitmap, edit.texture, edit.state, edit.lastSave});
    return edits;
}

void PaintEdits::SetState(const std::string& bitmap, State state)
{
    if (Edit* edit = Find(bitmap)) {
        edit->state = state;
        if (state != State::Started)
            edit->lastSave = ClockTime();
        emit editsChanged();
    }
}

bool PaintEdits::Editing(const std::string& texture) const
{
    return std::any_of(edits_.begin(), edits_.end(), [&](const Edit& edit) { return edit.texture == texture; });
}

void PaintEdits::TextureRestored(const std::string& texture, const Bytes& bytes)
{
    const auto found =
        std::find_if(edits_.begin(), edits_.end(), [&](const Edit& edit) { return edit.texture == texture; });
    if (found == edits_.end())
        return;
    found->restored = true;
    found->textureBytes = bytes;
    const Edit edit = *found;
    const Bytes fresh = TextureFileFrom(bytes, edit.headerTemplate).image;
    Bytes there;
    try {
        there = ReadRegularFile(edit.bitmap, true);
    } catch (const FailureCode& failure) {
        if (failure.Number != ENOENT)
            throw;
    }
    if (there == fresh)
        return;
    if (!there.empty() && !Remembered(edit.bitmap, there)) {
        const QString text = tr("%1 holds a repaint not yet put back as %2.\n\nMake it anew from the restored "
                                "texture? The repaint is kept in the texture history either way.")
                                 .arg(NameOf(edit.bitmap), NameOf(edit.texture));
        if (prompter_.Ask(window_, text, EditTitle(), {tr("Make It Anew"), tr("Keep the Repaint")}, 1) != 0) {
            history_.KeepCurrent(edit.bitmap);
            return;
        }
    }
    if (ReplaceKeepingHistory(history_, edit.bitmap, fresh, prompter_, window_))
        Remember(edit.bitmap, fresh);
}

void PaintEdits::Stop(const std::string& bitmap)
{
    const Edit* edit = Find(bitmap);
    if (!edit)
        return;
    const bool toTexture = !edit->texture.empty();
    edits_.erase(edits_.begin() + (edit - edits_.data()));
    waiting_.erase(bitmap);
    Follow();
    emit editsChanged();
    emit status(toTexture ? tr("Stopped editing %1: its saves no longer reach the texture").arg(FromPath(bitmap))
                          : tr("Stopped editing %1").arg(FromPath(bitmap)));
}

void PaintEdits::StopAll()
{
    if (edits_.empty())
        return;
    const qsizetype count = static_cast<qsizetype>(edits_.size());
    edits_.clear();
    waiting_.clear();
    Follow();
    emit editsChanged();
    emit status(count == 1 ? tr("Stopped editing 1 bitmap") : tr("Stopped editing %1 bitmaps").arg(count));
}

PaintEdits::Edit* PaintEdits::Find(const std::string& bitmap)
{
    const auto found =
        std::find_if(edits_.begin(), edits_.end(), [&](const Edit& edit) { return edit.bitmap == bitmap; });
    return found == edits_.end() ? nullptr : &*found;
}

void PaintEdits::Follow()
{
    std::vector<std::string> bitmaps, textures;
    for (const Edit& edit : edits_) {
        bitmaps.push_back(edit.bitmap);
        if (!edit.texture.empty())
            textures.push_back(edit.texture);
    }
    watcher_->Watch(bitmaps);
    textures_->Watch(textures);
}

void PaintEdits::Remember(const std::string& bitmap, const Bytes& bytes)
{
    preferences_.SetEditedBitmap(TextOfPath(bitmap), Fingerprint(bytes));
}

bool PaintEdits::Remembered(const std::string& bitmap, const Bytes& bytes) const
{
    const QByteArray known = preferences_.EditedBitmap(TextOfPath(bitmap));
    return !known.isEmpty() && known == Fingerprint(bytes);
}

void PaintEdits::BitmapsSaved(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        waiting_.insert(path);
    // Save as Texture's question runs the event loop while it waits. Each
    // edit's question is its own: the saves of other edits made meanwhile
    // are taken back at once, and a save of the same bitmap waits for the
    // answer, when the bitmap is read anew, so that the newest save is the
    // one that reaches the texture.
    for (;;) {
        const auto next = std::find_if(waiting_.begin(), waiting_.end(),
                                       [this](const std::string& bitmap) { return !asking_.contains(bitmap); });
        if (next == waiting_.end())
            return;
        const std::string bitmap = *next;
        waiting_.erase(next);
        asking_.insert(bitmap);
        try {
            TakeBack(bitmap);
        } catch (const FailureCode& failure) {
            SetState(bitmap, State::Failed);
            // One box for each new failure of an edit: a bitmap that has
            // gone, or a texture's folder that cannot be written, would
            // otherwise stop the user at every save.
            Edit* edit = Find(bitmap);
            if (edit && (failure.Number == ENOENT || !edit->told.insert(failure.Description).second
                         || (!edit->texture.empty() && !FolderWriteProblem(edit->texture).empty())))
                emit status(edit->texture.empty()
                                ? tr("%1 was not reloaded: %2")
                                      .arg(NameOf(edit->bitmap), QString::fromStdString(failure.Description))
                                : tr("%1 was not updated: %2")
                                      .arg(NameOf(edit->texture), QString::fromStdString(failure.Description)));
            else
                emit failed(failure);
        } catch (const std::bad_alloc&) {
            emit failed(NotEnoughMemory());
        }
        asking_.erase(bitmap);
    }
}

void PaintEdits::TexturesChanged(const std::vector<std::string>& paths)
{
    for (const std::string& texture : paths) {
        const auto edit =
            std::find_if(edits_.begin(), edits_.end(), [&](const Edit& e) { return e.texture == texture; });
        if (edit == edits_.end())
            continue;
        Bytes now;
        try {
            now = ReadRegularFile(texture, false);
        } catch (const FailureCode&) {
            continue;  // gone, or no regular file: the next save says so
        }
        if (now == edit->textureBytes)
            continue;  // this program's own writing
        try {
            TextureRestored(texture, now);
        } catch (const FailureCode& failure) {
            emit failed(failure);
        }
        emit status(tr("%1 changed on disk at %2; its edit in the paint program goes on from it")
                        .arg(NameOf(texture), ClockTime()));
    }
}

void PaintEdits::TakeBack(const std::string& bitmap)
{
    const Edit* going = Find(bitmap);
    if (!going)
        return;
    // A copy: a signal's receiver may start or stop edits.
    const Edit edit = *going;
    const QString bitmapName = NameOf(edit.bitmap);
    // Read and decoded once: what is shown, and what Save as Texture takes.
    Bytes image;
    DecodedPicture decoded;
    try {
        image = ReadBitmapBack(edit);
        decoded = DecodeNamed(image, edit.bitmap);
    } catch (const FailureCode&) {
        emit status(edit.texture.empty() ? tr("%1 could not be read back").arg(bitmapName)
                                         : tr("%1 was not updated: %2 could not be read back")
                                               .arg(NameOf(edit.texture), bitmapName));
        throw;
    }
    // This program's own writing of the bitmap (a restore made it anew) is
    // no save of the paint program's.
    if (!edit.texture.empty() && edit.restored && Remembered(edit.bitmap, image))
        return;
    if (edit.texture.empty()) {
        SetState(bitmap, State::Reloaded);
        emit updated(Document::OfBitmap(edit.bitmap, std::move(image), decoded.image, edit.headerTemplate),
                     tr("%1 reloaded at %2").arg(bitmapName, ClockTime()));
        return;
    }
    // What was painted, not yet put back: Save as Texture and a new edit
    // still take it to the texture.
    const auto painted = [&] {
        return Document::PaintedFor(edit.texture, image, decoded.image, edit.headerTemplate);
    };
    const QString notUpdated = tr("%1 was not updated from %2").arg(NameOf(edit.texture), bitmapName);
    std::optional<TextureAnswer> answer = edit.answer;
    const auto keepAnswer = [&] {
        if (Edit* still = Find(bitmap))
            still->answer = answer;
    };
    std::optional<SavedTexture> saved;
    try {
        saved = SaveTextureAsked(window_, prompter_, history_, edit.headerTemplate, edit.texture, image, &answer,
                                 tr("Save as Texture: %1").arg(NameOf(edit.texture)), &decoded,
                                 [&] { SetState(bitmap, State::Asking); });
    } catch (...) {
        keepAnswer();
        // The texture is as it was; the view shows what was painted.
        emit updated(painted(), notUpdated);
        throw;
    }
    keepAnswer();
    // Cancelled, refused, or a save still being written: the texture stays
    // on show as it is, and the view shows no picture that was not saved.
    if (!saved) {
        SetState(bitmap, State::NotPutBack);
        emit status(notUpdated);
        return;
    }
    SetState(bitmap, answer ? State::Matched : State::TakenBack);
    if (Edit* still = Find(bitmap))
        still->textureBytes = saved->texture;
    Remember(edit.bitmap, image);
    // The view shows the texture as it now lies on disk. What a message box
    // would say after Save as Texture goes to the status strip here: the
    // paint program saves often, and each save would stop the user with a box.
    QString text = tr("%1 updated from %2 at %3").arg(NameOf(edit.texture), bitmapName, ClockTime());
    if (edit.restored)
        text += tr(", replacing the version restored");
    if (Edit* still = Find(bitmap))
        still->restored = false;
    if (!saved->notes.isEmpty())
        text += tr(". ") + saved->notes;
    // Shown from the bytes written, as they now lie.
    emit updated(Document::FromLoaded(loader_.FromBytes(edit.texture, saved->texture), edit.headerTemplate), text);
}

}  // namespace pelvane

#include "moc_PaintEdits.cpp"

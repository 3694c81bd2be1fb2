#include "mainwindow/PaintEdits.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTime>
#include <QUrl>
#include <QWidget>

#include "core/AppState.h"
#include "core/FailureCode.h"
#include "core/FileReading.h"
#include "core/Names.h"
#include "core/ReplaceFile.h"
#include "mainwindow/Preferences.h"
#include "picture/Paths.h"
#include "picture/Pictures.h"
#include "picture/TextureLoader.h"
#include "widgets/Failures.h"
#include "widgets/FileWatcher.h"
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

// The time a save was taken back, as the status strip gives it.
QString Now()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

QByteArray Fingerprint(const Bytes& bytes)
{
    return QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
        QCryptographicHash::Sha256);
}

}  // namespace

PaintEdits::PaintEdits(const TextureLoader& loader, Prompter& prompter, Preferences& preferences,
                       SaveTexture save, QWidget* window)
    : QObject(window),
      loader_(loader),
      prompter_(prompter),
      preferences_(preferences),
      save_(std::move(save)),
      window_(window),
      watcher_(new FileWatcher(this))
{
    connect(watcher_, &FileWatcher::changed, this, &PaintEdits::BitmapsSaved);
}

void PaintEdits::Start(const Document& document)
{
    Start(std::vector<Document>{document});
}

void PaintEdits::Start(const std::vector<Document>& documents)
{
    QStringList bitmaps;
    QString note;
    bool added = false;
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
                bitmaps << FromPath(going->bitmap);
                continue;
            }
            QString itsNote;
            std::optional<Edit> edit = Prepare(document, itsNote);
            if (!edit)
                continue;
            if (note.isEmpty())
                note = itsNote;
            bitmaps << FromPath(edit->bitmap);
            edits_.push_back(std::move(*edit));
            added = true;
        }
    } catch (...) {
        // The edits started before are followed all the same.
        follow();
        throw;
    }
    follow();
    if (bitmaps.isEmpty())
        return;
    emit status(bitmaps.size() == 1 ? tr("Editing %1%2").arg(bitmaps.front(), note)
                                    : tr("Editing %1 and %2 more%3").arg(bitmaps.front(), QString::number(bitmaps.size() - 1), note));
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
    // Beside the texture, by the name pelvane-convert gives it.
    edit.texture = AbsolutePath(document.Path());
    edit.bitmap = BitmapNameFor(edit.texture);
    try {
        if (!WriteBitmapToEdit(edit.bitmap, document))
            return std::nullopt;
    } catch (const FailureCode& failure) {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                              + QStringLiteral("/pelvane");
        QDir().mkpath(cache);
        edit.bitmap = AbsolutePath(ToPath(cache) + "/" + FileName(edit.bitmap));
        if (!WriteBitmapToEdit(edit.bitmap, document))
            return std::nullopt;
        note = tr(" (its texture's folder cannot be written: %1)").arg(QString::fromStdString(failure.Description));
    }
    return edit;
}

bool PaintEdits::WriteBitmapToEdit(const std::string& path, const Document& document)
{
    Bytes existing;
    try {
        existing = ReadWholeFile(path);
    } catch (const FailureCode& failure) {
        if (failure.Number != ENOENT)
            throw;
    }
    // Nothing is lost when no file is there, or the one there is what this
    // program last wrote or took back, or gives the texture as it is.
    const Bytes& image = document.Image();
    const auto holdsTheTexture = [&] {
        if (existing == image)
            return true;
        const TextureAssessment assessment = AssessForTexture(existing, document.Template());
        if (assessment.kind != TextureAssessment::Kind::ByColour || image.size() < HeaderSize)
            return false;
        // Against the texture, so that colours it holds at several numbers
        // keep its numbers, as the texture saved from the bitmap did.
        const Bytes shown(image.begin() + HeaderSize, image.end());
        const Bytes texture = MakeTexture(existing, assessment, TextureAnswer::MatchColours, &shown).texture;
        return texture == shown;
    };
    if (!existing.empty() && !Remembered(path, existing) && !holdsTheTexture()) {
        const QString text =
            // A line to each file's name, so that no name is wrapped.
            tr("%1 is already there and shows another picture\nthan %2: perhaps a repaint not yet "
               "saved as the texture.\n\nReplacing it loses that picture.")
                .arg(NameOf(path), NameOf(document.Path()));
        const int chosen =
            prompter_.Ask(window_, text, EditTitle(), {tr("Edit It As It Is"), tr("Replace It"), tr("Cancel")}, 2);
        if (chosen == 0)
            return true;
        if (chosen != 1)
            return false;
    }
    ReplaceFile(path, image);
    Remember(path, image);
    return true;
}

Bytes PaintEdits::ReadBitmapBack(const std::string& path) const
{
    return ReadWholeFile(path);
}

void PaintEdits::StartPaintProgram(const QStringList& bitmaps) const
{
    QStringList failed;
    const QString command = preferences_.PaintProgram().trimmed();
    if (command.isEmpty()) {
        // The desktop's own program: one request for each file, by a
        // whole file:/// URL. A platform with no desktop services of its
        // own (offscreen, say) asks xdg-open, as the desktop would.
        for (const QString& bitmap : bitmaps) {
            const QUrl url = QUrl::fromLocalFile(bitmap);
            if (!QDesktopServices::openUrl(url)
                && !QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)}))
                failed << bitmap;
        }
    } else {
        // The command gets every bitmap in one call.
        QStringList arguments = QProcess::splitCommand(command);
        const QString program = arguments.isEmpty() ? QString() : arguments.takeFirst();
        if (program.isEmpty() || !QProcess::startDetached(program, arguments << bitmaps))
            failed = bitmaps;
    }
    if (failed.isEmpty())
        return;
    QStringList shown;
    for (const QString& bitmap : failed)
        shown << QDir::toNativeSeparators(bitmap);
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
        edits.push_back({edit.bitmap, edit.texture});
    return edits;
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
    QStringList bitmaps;
    for (const Edit& edit : edits_)
        bitmaps << FromPath(edit.bitmap);
    watcher_->Watch(bitmaps);
}

void PaintEdits::Remember(const std::string& bitmap, const Bytes& bytes)
{
    preferences_.SetEditedBitmap(FromPath(bitmap), Fingerprint(bytes));
}

bool PaintEdits::Remembered(const std::string& bitmap, const Bytes& bytes) const
{
    const QByteArray known = preferences_.EditedBitmap(FromPath(bitmap));
    return !known.isEmpty() && known == Fingerprint(bytes);
}

void PaintEdits::BitmapsSaved(const QStringList& paths)
{
    for (const QString& path : paths)
        waiting_.insert(ToPath(path));
    // Save as Texture's question runs the event loop while it waits; a save
    // made meanwhile waits for the answer rather than asking again.
    if (takingBack_)
        return;
    takingBack_ = true;
    while (!waiting_.empty()) {
        const std::string bitmap = *waiting_.begin();
        waiting_.erase(waiting_.begin());
        try {
            TakeBack(bitmap);
        } catch (const FailureCode& failure) {
            emit failed(failure);
        } catch (const std::bad_alloc&) {
            emit failed(NotEnoughMemory());
        }
    }
    takingBack_ = false;
}

void PaintEdits::TakeBack(const std::string& bitmap)
{
    const Edit* going = Find(bitmap);
    if (!going)
        return;
    // A copy: a signal's receiver may start or stop edits.
    const Edit edit = *going;
    const QString bitmapName = NameOf(edit.bitmap);
    Bytes image;
    QImage picture;
    try {
        image = ReadBitmapBack(edit.bitmap);
        picture = DecodePicture(image, edit.bitmap);
    } catch (const FailureCode&) {
        emit status(edit.texture.empty() ? tr("%1 could not be read back").arg(bitmapName)
                                         : tr("%1 was not updated: %2 could not be read back")
                                               .arg(NameOf(edit.texture), bitmapName));
        throw;
    }
    if (edit.texture.empty()) {
        emit updated(Document(edit.bitmap, Document::Kind::Bitmap, std::move(image), picture, edit.headerTemplate),
                     tr("%1 reloaded at %2").arg(bitmapName, Now()));
        return;
    }
    // What was painted, not yet put back: Save as Texture and a new edit
    // still take it to the texture.
    const auto painted = [&] {
        return Document(edit.texture, Document::Kind::Texture, image, picture, edit.headerTemplate);
    };
    const QString notUpdated = tr("%1 was not updated from %2").arg(NameOf(edit.texture), bitmapName);
    std::optional<TextureAnswer> answer = edit.answer;
    const auto keepAnswer = [&] {
        if (Edit* still = Find(bitmap))
            still->answer = answer;
    };
    std::optional<QString> saved;
    try {
        saved = save_(edit.texture, image, &answer);
    } catch (...) {
        keepAnswer();
        // The texture is as it was; the view shows what was painted.
        emit updated(painted(), notUpdated);
        throw;
    }
    keepAnswer();
    if (!saved) {
        emit updated(painted(), notUpdated);
        return;
    }
    Remember(edit.bitmap, image);
    // The view shows the texture as it now lies on disk. What a message box
    // would say after Save as Texture goes to the status strip here: the
    // paint program saves often, and each save would stop the user with a box.
    QString text = tr("%1 updated from %2 at %3").arg(NameOf(edit.texture), bitmapName, Now());
    if (!saved->isEmpty())
        text += tr(". ") + *saved;
    emit updated(Document::FromLoaded(loader_.Load(edit.texture), edit.headerTemplate), text);
}

}  // namespace pelvane

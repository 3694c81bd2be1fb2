#include "mainwindow/PaintEdits.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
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

const QString EditTitle = QStringLiteral("Edit in Paint Program");

// The name a file is shown by in the status strip and in questions.
QString NameOf(const std::string& path)
{
    return FromPath(FileName(path));
}

}  // namespace

PaintEdits::PaintEdits(const TextureLoader& loader, Prompter& prompter, const Preferences& preferences,
                       SaveTexture save, QWidget* window)
    : QObject(window),
      loader_(loader),
      prompter_(prompter),
      preferences_(preferences),
      save_(std::move(save)),
      window_(window),
      watcher_(new FileWatcher(this))
{
    connect(watcher_, &FileWatcher::changed, this, &PaintEdits::BitmapSaved);
}

void PaintEdits::Start(const Document& document)
{
    Edit edit{{}, {}, document.Template()};
    QString note;
    if (document.GetKind() == Document::Kind::Texture) {
        // Beside the texture, by the name pelvane-convert gives it.
        edit.texture = document.Path();
        edit.bitmap = document.BitmapName();
        try {
            if (!WriteBitmapToEdit(edit.bitmap, document))
                return;
        } catch (const FailureCode& failure) {
            const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                  + QStringLiteral("/pelvane");
            QDir().mkpath(cache);
            edit.bitmap = ToPath(cache) + "/" + FileName(edit.bitmap);
            if (!WriteBitmapToEdit(edit.bitmap, document))
                return;
            note = QStringLiteral(" (its texture's folder cannot be written: %1)")
                       .arg(QString::fromStdString(failure.Description));
        }
    } else {
        // A picture of its own is edited where it lies.
        edit.bitmap = document.Path();
    }
    edit_ = std::move(edit);
    answer_.reset();
    watcher_->Watch({FromPath(edit_->bitmap)});
    emit status(QStringLiteral("Editing %1%2").arg(FromPath(edit_->bitmap), note));
    if (!StartPaintProgram(FromPath(edit_->bitmap)))
        prompter_.ShowMessage(window_,
                              QString::fromUtf8("The paint program could not be started. Open %1 in it yourself, or "
                                                "choose another in Tools, Preferences…")
                                  .arg(QDir::toNativeSeparators(FromPath(edit_->bitmap))),
                              EditTitle);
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
    // Nothing is lost when no file is there, or the one there gives the
    // texture as it is, as the bitmap of an earlier edit does.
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
    if (!existing.empty() && !holdsTheTexture()) {
        const QString text =
            // A line to each file's name, so that no name is wrapped.
            QStringLiteral("%1 is already there and shows another picture\nthan %2: perhaps a repaint not yet "
                           "saved as the texture.\n\nReplacing it loses that picture.")
                .arg(NameOf(path), NameOf(document.Path()));
        const int chosen = prompter_.Ask(window_, text, EditTitle,
                                         {QStringLiteral("Edit It As It Is"), QStringLiteral("Replace It"),
                                          QStringLiteral("Cancel")},
                                         2);
        if (chosen == 0)
            return true;
        if (chosen != 1)
            return false;
    }
    ReplaceFile(path, image);
    return true;
}

bool PaintEdits::StartPaintProgram(const QString& bitmap) const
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

void PaintEdits::BitmapSaved()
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
        try {
            TakeBack();
        } catch (const FailureCode& failure) {
            emit failed(failure);
        } catch (const std::bad_alloc&) {
            emit failed(NotEnoughMemory());
        }
    } while (paintedAgain_);
    takingBack_ = false;
}

void PaintEdits::TakeBack()
{
    if (!edit_)
        return;
    // A copy: a signal's receiver may start another edit.
    const Edit edit = *edit_;
    const QString bitmapName = NameOf(edit.bitmap);
    Bytes image;
    QImage picture;
    try {
        image = ReadWholeFile(edit.bitmap);
        picture = DecodePicture(image, edit.bitmap);
    } catch (const FailureCode&) {
        emit status(edit.texture.empty() ? QStringLiteral("%1 could not be read back").arg(bitmapName)
                                         : QStringLiteral("%1 was not updated: %2 could not be read back")
                                               .arg(NameOf(edit.texture), bitmapName));
        throw;
    }
    if (edit.texture.empty()) {
        emit updated(Document(edit.bitmap, Document::Kind::Bitmap, std::move(image), picture, edit.headerTemplate),
                     QStringLiteral("%1 reloaded").arg(bitmapName));
        return;
    }
    // What was painted, not yet put back: Save as Texture and a new edit
    // still take it to the texture.
    const auto painted = [&] {
        return Document(edit.texture, Document::Kind::Texture, image, picture, edit.headerTemplate);
    };
    const QString notUpdated = QStringLiteral("%1 was not updated from %2").arg(NameOf(edit.texture), bitmapName);
    std::optional<QString> saved;
    try {
        saved = save_(edit.texture, image, &answer_);
    } catch (...) {
        // The texture is as it was; the view shows what was painted.
        emit updated(painted(), notUpdated);
        throw;
    }
    if (!saved) {
        emit updated(painted(), notUpdated);
        return;
    }
    // The view shows the texture as it now lies on disk. What a message box
    // would say after Save as Texture goes to the status strip here: the
    // paint program saves often, and each save would stop the user with a box.
    QString text = QStringLiteral("%1 updated from %2").arg(NameOf(edit.texture), bitmapName);
    if (!saved->isEmpty())
        text += QStringLiteral(". ") + *saved;
    emit updated(Document::FromLoaded(loader_.Load(edit.texture), edit.headerTemplate), text);
}

}  // namespace pelvane

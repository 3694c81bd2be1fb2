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
#include "core/OwnFiles.h"
#include "core/ReplaceFile.h"
#include "core/StartProgram.h"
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
    Edit edit{{}, {}, document.Template(), {}};
    QString note;
    if (document.GetKind() == Document::Kind::Texture) {
        // Beside the texture, by the name pelvane-convert gives it, when
        // nothing is there or the user's own file; else in the cache folder.
        edit.texture = document.Path();
        edit.bitmap = document.BitmapName();
        const FoundFile found = LookAtFile(edit.bitmap);
        std::optional<Bytes> foreign;
        if (found.kind == FoundFile::Kind::Missing || found.kind == FoundFile::Kind::Own) {
            try {
                if (!WriteBitmapToEdit(edit.bitmap, document))
                    return;
            } catch (const FailureCode& failure) {
                const std::string folderProblem = FolderWriteProblem(edit.bitmap);
                note = folderProblem.empty()
                           ? tr(" (%1 cannot be written beside its texture: %2)")
                                 .arg(NameOf(edit.bitmap), QString::fromStdString(failure.Description))
                           : tr(" (its texture's folder cannot be written: %1)")
                                 .arg(QString::fromStdString(folderProblem));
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
        if (!note.isEmpty()) {
            const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                                  + QStringLiteral("/pelvane");
            QDir().mkpath(cache);
            edit.bitmap = ToPath(cache) + "/" + FileName(edit.bitmap);
            // A copy of the user's own there may be a repaint of his: that
            // is what the question is about then.
            if (LookAtFile(edit.bitmap).kind != FoundFile::Kind::Missing)
                foreign.reset();
            if (!WriteBitmapToEdit(edit.bitmap, document, foreign ? &*foreign : nullptr, found.what))
                return;
        }
        // Said once here rather than at each save the paint program makes.
        if (const std::string problem = FolderWriteProblem(edit.texture); !problem.empty())
            prompter_.ShowMessage(window_,
                                  tr("The folder of %1 cannot be written (%2), so the paint program's saves cannot "
                                     "be put back as %1. The view shows each of them: save it elsewhere with Save "
                                     "as Texture.")
                                      .arg(NameOf(edit.texture), QString::fromStdString(problem)),
                                  EditTitle);
    } else {
        // A picture of its own is edited where it lies.
        edit.bitmap = document.Path();
    }
    edit_ = std::move(edit);
    answer_.reset();
    watcher_->Watch(std::vector<std::string>{edit_->bitmap});
    emit status(QStringLiteral("Editing %1%2").arg(FromPath(edit_->bitmap), note));
    if (!StartPaintProgram(edit_->bitmap))
        prompter_.ShowMessage(window_,
                              QString::fromUtf8("The paint program could not be started. Open %1 in it yourself, or "
                                                "choose another in Tools, Preferences…")
                                  .arg(QDir::toNativeSeparators(FromPath(edit_->bitmap))),
                              EditTitle);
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
    // Nothing is lost when no file is there, or the one there gives the
    // texture as it is, as the bitmap of an earlier edit does.
    const Bytes& image = document.Image();
    const auto holdsTheTexture = [&] {
        if (existing == image)
            return true;
        const TextureAssessment assessment = AssessForTexture(existing, document.Template());
        if (assessment.kind != TextureAssessment::Kind::ByColour || image.size() < HeaderSize)
            return false;
        const Bytes texture = MakeTexture(existing, assessment, TextureAnswer::MatchColours).texture;
        return std::equal(image.begin() + HeaderSize, image.end(), texture.begin(), texture.end());
    };
    if (!existing.empty() && !holdsTheTexture()) {
        // A line to each file's name, so that no name is wrapped.
        const QString text =
            foreign ? tr("%1 is already there beside %2, and it is %3:\nit shows another picture than %2.\n\nEither "
                         "way the edit is a copy in your cache folder,\nand that file stays as it is.")
                          .arg(NameOf(path), NameOf(document.Path()), QString::fromStdString(owner))
                    : QStringLiteral("%1 is already there and shows another picture\nthan %2: perhaps a repaint "
                                     "not yet saved as the texture.\n\nReplacing it loses that picture.")
                          .arg(NameOf(path), NameOf(document.Path()));
        const int chosen = prompter_.Ask(window_, text, EditTitle,
                                         {QStringLiteral("Edit It As It Is"), QStringLiteral("Replace It"),
                                          QStringLiteral("Cancel")},
                                         2);
        if (chosen != 0 && chosen != 1)
            return false;
        if (chosen == 0) {
            // Another user's picture is edited as the user's own copy.
            if (foreign)
                ReplaceFile(path, existing);
            return true;
        }
    }
    ReplaceFile(path, image);
    return true;
}

bool PaintEdits::StartPaintProgram(const std::string& bitmap) const
{
    // The bitmap's whole name by its own bytes, which a name that is not
    // UTF-8 would not keep as text, and never taken for an option.
    const std::string whole = FileArgument(AbsolutePath(bitmap));
    const QString command = preferences_.PaintProgram().trimmed();
    if (command.isEmpty())
        return QDesktopServices::openUrl(UrlOf(whole));
    std::vector<std::string> arguments;
    for (const QString& argument : QProcess::splitCommand(command))
        arguments.push_back(ToPath(argument));
    if (arguments.empty())
        return false;
    arguments.push_back(whole);
    return StartDetached(arguments);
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
            // One box for each new failure of an edit: a bitmap that has
            // gone, or a texture's folder that cannot be written, would
            // otherwise stop the user at every save.
            if (edit_ && (failure.Number == ENOENT || !edit_->told.insert(failure.Description).second
                          || (!edit_->texture.empty() && !FolderWriteProblem(edit_->texture).empty())))
                emit status((edit_->texture.empty() ? tr("%1 was not reloaded: %2").arg(NameOf(edit_->bitmap))
                                                    : tr("%1 was not updated: %2").arg(NameOf(edit_->texture)))
                                .arg(QString::fromStdString(failure.Description)));
            else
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
        // The user's own bitmap alone: another user's file put in its place
        // is never taken for the user's repaint.
        image = ReadRegularFile(edit.bitmap, !edit.texture.empty());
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

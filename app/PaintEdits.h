// The repaint loop: edits in the user's paint program. The bitmap to edit
// is written, the paint program started on it, and each time the paint
// program saves it, it is put back as the texture it came from by Save as
// Texture's rules. Several edits go on at once, each followed until the
// program quits or the user stops it.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <QStringList>

#include "core/Bytes.h"
#include "core/History.h"
#include "app/Document.h"
#include "picture/TextureMaking.h"

namespace pelvane {

class FailureCode;
class FileWatcher;
class Preferences;
class Prompter;
class TextureLoader;

class PaintEdits : public QObject {
    Q_OBJECT
public:
    // An edit going on: the file the paint program edits, and the texture
    // its saves go back to (empty for a picture edited as itself).
    // Where an edit stands, as the Edits window shows it.
    enum class State {
        Started,    // no save of the paint program's yet
        TakenBack,  // the last save is the texture, number for number
        Matched,    // the last save is the texture, its colours matched
        Asking,     // the last save waits for the answer to Save as Texture's question
        NotPutBack, // the last save was cancelled or refused at the question
        Failed,     // the last save could not be put back
        Reloaded,   // a picture edited as itself: its last save is on show
    };
    struct EditedFile {
        std::string bitmap, texture;
        State state = State::Started;
        QString lastSave = {};  // when the last save was seen, "14:02:11"; empty before any
    };

    // Saves go back to textures by Save as Texture's rules, their old
    // bytes kept in `history` first.
    PaintEdits(const TextureLoader& loader, const TextureHistory& history, Prompter& prompter,
               Preferences& preferences, QObject* parent);

    // The window that questions and messages are shown over.
    void SetWindow(QWidget* window) { window_ = window; }

    // Starts an edit of `document`, beside the edits going on: a texture
    // through its bitmap, written beside it (or in the user's cache folder
    // when that folder cannot be written or something other than the
    // user's own regular file has the bitmap's name), a picture of its own
    // where it lies. A document already being edited has the paint program started
    // on its bitmap again, which is not written anew. A bitmap already
    // there that holds something else than this program last wrote to it
    // or took back from it, and shows another picture, is not written over
    // unasked. Throws FailureCode when no bitmap can be written.
    void Start(const Document& document);
    // Starts edits of all these documents at once (an aircraft's textures),
    // each as Start does; a command set in Preferences gets every bitmap in
    // one call, the desktop's own program one request for each. A document
    // whose question is cancelled is left out.
    void Start(const std::vector<Document>& documents);

    // The edits going on, in the order they were started.
    std::vector<EditedFile> Edits() const;
    // Whether an edit's saves go back to `texture`.
    bool Editing(const std::string& texture) const;
    // `texture` was put back from the history (a restore) as `bytes`. When
    // an edit follows it, its bitmap is made anew from those bytes if it
    // holds only what this program last wrote or took back; a repaint not
    // yet put back is asked about (Enter keeps it). Either way the picture
    // the bitmap held is kept in the history first. The next save taken
    // back says that it replaced the restored version.
    void TextureRestored(const std::string& texture, const Bytes& bytes);
    // Stops following the edit of `bitmap`; later saves of it reach nothing.
    void Stop(const std::string& bitmap);
    void StopAll();

signals:
    // What the status strip is to say.
    void status(const QString& text);
    // The paint program saved: the view is to show `shown` (the texture as
    // it now lies, or what was painted when it was not put back) and the
    // status strip `text`.
    void updated(const Document& shown, const QString& text);
    // A save could not be taken back; the status strip has said so.
    void failed(const FailureCode& failure);
    // An edit was started or stopped.
    void editsChanged();

private:
    struct Edit {
        std::string bitmap;   // the file the paint program edits
        std::string texture;  // where its saves go back; empty for a picture edited as itself
        HeaderTemplate headerTemplate;
        // The answer to Save as Texture's question, kept for the rest of the edit.
        std::optional<TextureAnswer> answer = {};
        std::set<std::string> told = {};  // the failures shown in a box already
        bool restored = false;  // its texture was restored since the last save taken back
        State state = State::Started;
        QString lastSave = {};
        // The texture's bytes as this program last wrote or read them: a
        // change to other bytes is another program's (or a restore's).
        Bytes textureBytes = {};
    };
    // Sets where the edit of `bitmap` stands, and says so.
    void SetState(const std::string& bitmap, State state);

    // The edit of `document`, with its bitmap written; nothing when the
    // user cancels. `note` says where the bitmap went when not beside the
    // texture: beside it only when nothing is there or the user's own
    // regular file, else in the user's cache folder.
    std::optional<Edit> Prepare(const Document& document, QString& note);
    // The file operations on an edit's bitmap: writing `document`'s image
    // as the bitmap to edit at `path` (false when the user cancels), and
    // reading back what the paint program saved, the user's own file alone
    // for an edit that goes back to a texture.
    // `foreign`, when given, is another user's bitmap at the texture's own
    // bitmap name, owned as `owner` says, which the edit may start from.
    bool WriteBitmapToEdit(const std::string& path, const Document& document, const Bytes* foreign = nullptr,
                           const std::string& owner = {});
    Bytes ReadBitmapBack(const Edit& edit) const;
    // Starts the paint program on these bitmaps, each named by its own
    // bytes; the ones it could not be started on are named in a message.
    void StartPaintProgram(const std::vector<std::string>& bitmaps) const;
    void BitmapsSaved(const std::vector<std::string>& paths);
    // Textures being edited changed on disk: each edit goes on from what
    // its texture now holds, as after a restore.
    void TexturesChanged(const std::vector<std::string>& paths);
    void TakeBack(const std::string& bitmap);
    Edit* Find(const std::string& bitmap);
    // The watch follows the edits' bitmaps.
    void Follow();
    // What this program last wrote to `bitmap` or took back from it, kept
    // between runs.
    void Remember(const std::string& bitmap, const Bytes& bytes);
    bool Remembered(const std::string& bitmap, const Bytes& bytes) const;

    const TextureLoader& loader_;
    Prompter& prompter_;
    Preferences& preferences_;
    const TextureHistory& history_;
    QPointer<QWidget> window_;

    std::vector<Edit> edits_;
    FileWatcher* watcher_;   // the edits' bitmaps
    FileWatcher* textures_;  // the textures they go back to
    // The bitmaps saved and not yet taken back, and those whose take-back
    // is under way (its question may be waiting for an answer).
    std::set<std::string> waiting_, asking_;
};

}  // namespace pelvane

// The repaint loop: an edit in the user's paint program. The bitmap to edit
// is written, the paint program started on it, and each time the paint
// program saves it, it is put back as the texture it came from by Save as
// Texture's rules. One edit at a time: starting one ends the last.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include <QObject>
#include <QString>

#include "core/Bytes.h"
#include "picture/Document.h"
#include "picture/TextureFromImage.h"

class QWidget;

namespace pelvane {

class FailureCode;
class FileWatcher;
class Preferences;
class Prompter;
class TextureLoader;

class PaintEdits : public QObject {
    Q_OBJECT
public:
    // Save as Texture as the main window runs it: writes the texture of
    // `image` to `target`, using the answer `*kept` instead of asking where
    // the question offers it and keeping the answer given; the notes to
    // tell, or nothing when nothing was written.
    using SaveTexture = std::function<std::optional<QString>(const std::string& target, const Bytes& image,
                                                             std::optional<TextureAnswer>* kept)>;

    // Questions and messages are asked over `window`.
    PaintEdits(const TextureLoader& loader, Prompter& prompter, const Preferences& preferences, SaveTexture save,
               QWidget* window);

    // Starts an edit of `document`: a texture through its bitmap, written
    // beside it (or in the user's cache folder when that folder cannot be
    // written), a picture of its own where it lies. A bitmap already there
    // that shows another picture is not written over unasked; when the
    // user cancels, the edit before goes on. Throws FailureCode when no
    // bitmap can be written.
    void Start(const Document& document);

signals:
    // What the status strip is to say.
    void status(const QString& text);
    // The paint program saved: the view is to show `shown` (the texture as
    // it now lies, or what was painted when it was not put back) and the
    // status strip `text`.
    void updated(const Document& shown, const QString& text);
    // A save could not be taken back; the status strip has said so.
    void failed(const FailureCode& failure);

private:
    // Writes `document`'s image as the bitmap to edit at `path`; false when
    // the user cancels.
    // `foreign`, when given, is another user's bitmap at the texture's own
    // bitmap name, owned as `owner` says, which the edit may start from.
    bool WriteBitmapToEdit(const std::string& path, const Document& document, const Bytes* foreign = nullptr,
                           const std::string& owner = {});
    bool StartPaintProgram(const std::string& bitmap) const;
    void BitmapSaved();
    void TakeBack();

    const TextureLoader& loader_;
    Prompter& prompter_;
    const Preferences& preferences_;
    const SaveTexture save_;
    QWidget* window_;

    struct Edit {
        std::string bitmap;   // the file the paint program edits
        std::string texture;  // where its saves go back; empty for a picture edited as itself
        HeaderTemplate headerTemplate;
        std::set<std::string> told;  // the failures shown in a box already
    };
    std::optional<Edit> edit_;
    // The answer to Save as Texture's question, kept for the rest of the edit.
    std::optional<TextureAnswer> answer_;
    FileWatcher* watcher_;
    bool takingBack_ = false, paintedAgain_ = false;
};

}  // namespace pelvane

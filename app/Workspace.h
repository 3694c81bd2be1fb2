// The workspace: what the user works on, owned in one place. The file on
// show with the template it is read and saved by, the template in use, the
// edits in the paint program and the history's steps all live here; every
// window follows it through its signals, and each change says why it
// happened, so that each window says the right thing. The windows ask the
// user what to do (which file, which answer) and hand it to a step here.
#pragma once

#include <map>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/Document.h"
#include "core/AppState.h"
#include "core/Bytes.h"
#include "core/FailureCode.h"
#include "core/History.h"
#include "picture/TextureLoader.h"

namespace pelvane {

class FileWatcher;
class PaintEdits;
class Preferences;
class Prompter;

// A file that Open BMP could not read or decode, which it reports in words
// of its own.
class BitmapOpenFailure : public FailureCode {
public:
    explicit BitmapOpenFailure(const FailureCode& failure) : FailureCode(failure) {}
};

class Workspace : public QObject {
    Q_OBJECT
public:
    // Why the file on show changed.
    enum class Reason {
        Opened,           // opened by the user, and kept among the recent files
        Picked,           // picked in the gallery, which lists it already
        Saved,            // Save as Texture wrote it: shown as it now lies
        TakenBack,        // a save of the paint program, put back or shown
        Restored,         // the history put other bytes back
        ChangedOnDisk,    // another program changed it
        TemplateChanged,  // shown anew with the template now in use
    };
    Q_ENUM(Reason)

    // `state` has been through start-up and outlives the workspace.
    Workspace(AppState& state, Preferences& preferences, Prompter& prompter, QObject* parent = nullptr);
    ~Workspace() override;

    // The window that the steps' questions and messages are shown over.
    void SetWindow(QWidget* window);

    // The file on show, which Save writes and the views show.
    const Document& Current() const { return document_; }
    const AppState& State() const { return state_; }
    const HeaderTemplate& Template() const { return state_.HeaderTemplate; }
    const TextureLoader& Loader() const { return loader_; }
    const TextureHistory& History() const { return history_; }
    Preferences& Remembered() const { return preferences_; }
    PaintEdits& Edits() const { return *edits_; }

    // What Open BMP proposes: the bitmap of the texture on show, where there
    // is one; never the texture's own name, which is no bitmap.
    std::string BitmapToOpen() const;
    // Throws why there is no template, when there is none: the steps that
    // put one in front of a texture, or take it off, refuse.
    void RequireTemplate() const;
    // What the status strip says at start: what is wrong with the template
    // or the settings file, or which template is in use when it is not the
    // usual lookup's; empty when nothing needs saying.
    QString StartStatus() const;

    // The steps. Each throws FailureCode when it fails, and then what is on
    // show stays as it was.
    // A file named on the command line, dropped or chosen among the recent
    // files: a well-formed bitmap as OpenBitmap, anything else as
    // OpenTexture. Read once: a pipe gives its bytes only once.
    void Open(const std::string& path);
    // Open Texture: a bitmap is shown as the bitmap it is (without a
    // picture) and refused in a message, though it can be saved.
    void OpenTexture(const std::string& path);
    // Open BMP: any picture, taken whole. Throws BitmapOpenFailure.
    void OpenBitmap(const std::string& path);
    // A texture picked in the gallery.
    void Pick(const std::string& path);

    // Save as Texture and Save as BMP of `shown`, the file on show when the
    // user chose to save, to `target`. Nothing is written over the file on
    // show, its texture or its bitmap when it changed meanwhile (the paint
    // program saved it, or another program changed it on disk): the
    // message says so.
    void SaveAsTexture(const Document& shown, const std::string& target);
    void SaveAsBmp(const Document& shown, const std::string& target);
    void ExportPalette(const std::string& target);

    // The history's steps on `texture`: a version kept, or the bytes it
    // had when first opened in this run, put back, keeping what they
    // replace. False when the user kept the texture as it was.
    bool Restore(const std::string& texture, const TextureVersion& version);
    bool RevertToOpened(const std::string& texture);
    // The bytes `texture` had when first opened in this run, if it was.
    std::optional<Bytes> OpenedBytes(const std::string& texture) const;

    // Puts `chosen` in use for this run and the runs after: the file on
    // show is shown anew with it.
    void UseTemplate(HeaderTemplate chosen);
    // Writes the template `header` at `target` and puts it in use; a
    // template it replaces is kept in the history first, as a texture is.
    void MakeTemplate(const Bytes& header, const std::string& target);

    // Edit in Paint Program for the file on show; Edit Aircraft for all the
    // textures of the aircraft whose slot paths are `base` followed by
    // ".0af" to ".9af" (each read before any edit starts).
    void EditCurrent();
    void EditAircraft(const std::string& base);
    // The aircraft the texture on show belongs to, when it is one of an
    // aircraft's slots; Edit Aircraft for it.
    std::optional<std::string> AircraftOnShow() const;
    void EditAircraftOnShow();

    // Keeps `command` (trimmed) as the paint program to edit in; one too
    // long to be kept is refused in a message.
    void SetPaintProgram(const QString& command);

    // Whether the program may end: with edits that go back to textures,
    // the user says so first (Cancel is the default).
    bool MayQuit();

signals:
    void documentChanged(const pelvane::Document& document, pelvane::Workspace::Reason reason);
    // Another template is in use.
    void templateChanged();
    // An edit in the paint program was started or stopped.
    void editsChanged();
    // The texture's history holds other versions, or the texture other bytes.
    void historyChanged(const std::string& texture);
    // What the status strip is to say.
    void status(const QString& text);
    // A failure that no step reports itself (a save of the paint program
    // that could not be taken back): the window shows it.
    void failed(const pelvane::FailureCode& failure);

private:
    // The one place the file on show changes.
    void Show(Document document, Reason reason);
    // Open Texture's work on a file read as a texture.
    void OpenTextureFile(LoadedFile file);
    void OpenBitmapBytes(const std::string& path, Bytes file);
    void Opened(Document document, Reason reason);
    // A step about to write `target` over what `shown` showed: false, with
    // the message said, when the file on show changed since.
    bool StillAsShown(const Document& shown, const std::string& target, const QString& title);
    // The texture written at `target`, shown from its bytes as they lie.
    void ShowWritten(const std::string& target, const Bytes& texture, Reason reason, const QString& text);
    // Follows the file on show on disk.
    void Follow();
    void ChangedOnDisk();
    bool PutBack(const std::string& texture, const Bytes& bytes);

    AppState& state_;
    Preferences& preferences_;
    Prompter& prompter_;
    QPointer<QWidget> window_;
    const TextureLoader loader_;
    const TextureHistory history_;
    Document document_;
    Reason reason_ = Reason::Opened;
    // The file on show changed on disk and could not be shown as it now is.
    bool stale_ = false;
    PaintEdits* edits_;
    FileWatcher* watcher_;
    // Each texture's bytes when first opened in this run: Revert to Opened.
    std::map<std::string, Bytes> opened_;
};

}  // namespace pelvane

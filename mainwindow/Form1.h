// The main window: the File, Aircraft, Tools and Help menus, the picture
// view Image1 and the status strip StatusBar1.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QMainWindow>
#include <QPointer>

#include "core/AppState.h"
#include "picture/Document.h"
#include "picture/SaveAsTexture.h"
#include "picture/TextureLoader.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;

namespace pelvane {

class CommonDialog;
class Form2;
class HistoryCommand;
class Form3;
class PaintEdits;
class PictureBox;
class Preferences;
class Prompter;
class StatusStrip;
class TemplateDialog;
class TextureView;

// Form1 is the main window: menus, the view Image1 and the status strip StatusBar1.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    // `state` has been through StartUp; `preferences` are what the program
    // remembers between runs.
    Form1(AppState& state, Prompter& prompter, Preferences& preferences, QWidget* parent = nullptr);
    ~Form1() override;

    // Opens a file named on the command line or dropped on the window: a
    // well-formed bitmap as Open BMP would, anything else as Open Texture
    // would. A failure is reported as those commands report it.
    void OpenFile(const std::string& path);

    // The file on show, which Save writes and the views show.
    const Document& CurrentDocument() const { return document_; }
    PictureBox* View() const { return Image1; }
    // The status strip's whole text, and the text it shows at its width.
    QString StatusText() const;
    QString ShownStatusText() const;
    PaintEdits* Edits() const { return paintEdits_; }
    // The About box, the gallery and the texture view while they are open,
    // else nullptr.
    Form2* About() const;
    Form3* Gallery() const;
    TextureView* TextureWindow() const;
    TemplateDialog* TemplateWindow() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    // Runs a command; a failure it does not catch itself is reported in the
    // "I/O Error" box and the program goes on.
    void RunCommand(const std::function<void()>& command);
    // Enables the commands that need an open document, as the document is.
    void UpdateActions();
    // The one place the document changes: the view shows its picture (none
    // for bytes that cannot be shown, rather than a picture that Save would
    // not write), and so does the texture view while it is open.
    void Show(Document document);
    // Whether a save to `target`, chosen while `shown` was on show, would
    // undo the paint program: the document on show changed meanwhile (a
    // save taken back) and `target` is its texture or its bitmap. Says so,
    // under `title`, when it would.
    bool WouldUndoAPaintSave(const Document& shown, const std::string& target, const QString& title);
    // A file opened: shown, named in the status strip, and kept among the
    // recent files unless the gallery lists it already.
    void Opened(Document document, bool keepAsRecent = true);

    void OpenTexture();
    // Open Texture's work on a file read as a texture.
    void OpenTextureFile(LoadedFile file);
    void OpenBmp();
    // Open BMP's work on the file at `path`, whose bytes `read` gives. A
    // failure changes nothing but the message it gives.
    void OpenBmpFile(const std::string& path, const std::function<Bytes(const std::string&)>& read);
    void SaveAsTexture();
    void SaveAsBmp();
    void ShowAircraftTextures();
    void ShowAbout();
    void ShowTextureView();
    void ExportPalette();
    void PickTexture(const std::string& path);
    void EditInPaintProgram();
    // Edit Aircraft in Paint Program for the aircraft of the texture on show.
    void EditAircraftInPaintProgram();
    // Writes and follows every texture of the aircraft whose slot paths
    // are `base` followed by ".0af" to ".9af".
    void EditAircraft(const std::string& base);
    // The aircraft the texture on show belongs to, when it is one of an
    // aircraft's slots.
    std::optional<std::string> AircraftOnShow() const;
    // The Stop Editing submenu lists the edits going on.
    void ListEdits();
    // The texture written by Save as Texture, shown in the views as it lies.
    void ShowWritten(const std::string& target);
    void ShowPreferences();
    void ShowTextureHistory();
    void ShowHeaderTemplate();
    // Puts the template chosen in the Header Template dialog in use: the
    // file on show, the texture view and the gallery show anew with it.
    void UseChosenTemplate(const HeaderTemplate& chosen);
    // Throws why there is no template, when there is none: the commands
    // that put one in front of a texture, or take it off, refuse.
    void RequireTemplate() const;

    AppState& state_;
    Prompter& prompter_;
    Preferences& preferences_;
    const TextureLoader loader_;
    PictureBox* Image1 = nullptr;
    StatusStrip* StatusBar1 = nullptr;
    CommonDialog* CommonDialog1 = nullptr;  // the open dialog
    CommonDialog* CommonDialog2 = nullptr;  // the save dialog
    QAction* mTexSave = nullptr;
    QAction* mBMPSave = nullptr;
    QAction* mEdit = nullptr;
    QAction* mEditAircraft = nullptr;
    QAction* mStopEdit = nullptr;

    Document document_;
    PaintEdits* paintEdits_ = nullptr;
    HistoryCommand* history_ = nullptr;  // Tools, Texture History…
    QPointer<Form2> about_;
    QPointer<Form3> gallery_;
    QPointer<TextureView> textureView_;
    QPointer<TemplateDialog> templateDialog_;
};

}  // namespace pelvane

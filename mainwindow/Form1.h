// The main window: the File, Aircraft, Tools and Help menus, the picture
// view Image1 and the status strip StatusBar1.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QMainWindow>
#include <QPointer>

#include "core/AppState.h"
#include "picture/TextureFromImage.h"
#include "picture/TextureLoader.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QStatusBar;

namespace pelvane {

class CommonDialog;
class ElidedLabel;
class FileWatcher;
class Form2;
class Form3;
class PictureBox;
class Preferences;
class Prompter;
class TextureView;

// Form1 is the main window: menus, the view Image1 and the status strip StatusBar1.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    // `state` has been through StartUp; `preferences` are what the program
    // remembers between runs.
    Form1(AppState& state, Prompter& prompter, Preferences& preferences, QWidget* parent = nullptr);
    ~Form1() override;

    // Enables Save as Texture, then Save as BMP, and Edit in Paint Program.
    void EnableSaves();
    // Opens a file named on the command line or dropped on the window: a
    // well-formed bitmap as Open BMP would, anything else as Open Texture
    // would. A failure is reported as those commands report it.
    void OpenFile(const std::string& path);

    PictureBox* View() const { return Image1; }
    QString StatusText() const;
    // The About box, the gallery and the texture view while they are open,
    // else nullptr.
    Form2* About() const;
    Form3* Gallery() const;
    TextureView* TextureWindow() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    // Runs a command; a failure it does not catch itself is reported in the
    // "I/O Error" box and the program goes on.
    void RunCommand(const std::function<void()>& command);
    // Makes the loaded file the current image and shows its picture.
    void Show(LoadedFile file);
    // The current image is bytes that cannot be shown: the view shows
    // nothing rather than a picture that Save would not write.
    void KeepUnshown(Bytes image);
    // The one place the shown picture changes: the view, and the texture
    // view while it is open. A null picture shows nothing.
    void ShowPicture(const QImage& picture);

    void OpenTexture();
    // Open Texture's work on a file read as a texture.
    void OpenTextureFile(LoadedFile file);
    void OpenBmp();
    // Open BMP's work on the file at `path`, whose bytes `read` gives.
    void OpenBmpFile(const std::string& path, const std::function<Bytes(const std::string&)>& read);
    void SaveAsTexture();
    void SaveAsBmp();
    void ShowAircraftTextures();
    void ShowAbout();
    void ShowTextureView();
    void ExportPalette();
    void PickTexture(const std::string& path);
    void EditInPaintProgram();
    void ShowPreferences();

    // The file the current image came from: the status strip names it, and
    // the save dialogs and the paint program start from it. Kept among the
    // recent files when it was opened.
    void Loaded(const std::string& path, bool isTexture, bool keepAsRecent = true);
    // Save as Texture's rules: writes the texture of `image` to `target`,
    // asking how only when its colours are not the template's. `kept`, when
    // given, is an answer to use instead of asking where it fits, and
    // keeps the answer given. Gives what the user is to be told of the
    // texture written (changed pixels, a damaged bitmap), or nothing when
    // nothing was written.
    std::optional<QString> SaveTexture(const std::string& target, const Bytes& image,
                                       std::optional<TextureAnswer>* kept);
    // Writes the current image as the bitmap to edit at `path`. A picture
    // already there that the texture does not hold (a repaint not yet put
    // back) is not written over without asking; false when the user
    // cancels. Throws FailureCode when it cannot read or write `path`.
    bool WriteBitmapToEdit(const std::string& path);
    // Starts the paint program on the bitmap; false when it cannot start.
    bool StartPaintProgram(const QString& bitmap) const;
    // The paint program saved the bitmap: show it, and put it back as the
    // texture it came from.
    void PaintProgramSaved();
    void TakeBackPaintedBitmap();
    void FillRecentMenu();
    void OpenRecent(const QString& path);

    AppState& state_;
    Prompter& prompter_;
    Preferences& preferences_;
    const TextureLoader loader_;
    PictureBox* Image1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    ElidedLabel* statusText_ = nullptr;
    CommonDialog* CommonDialog1 = nullptr;  // the open dialog
    CommonDialog* CommonDialog2 = nullptr;  // the save dialog
    QAction* mTexSave = nullptr;
    QAction* mBMPSave = nullptr;
    QAction* mEdit = nullptr;
    QMenu* recentMenu_ = nullptr;

    struct Origin {
        std::string path;
        bool isTexture = false;  // the template was put in front of it
    };
    Origin origin_;

    // An edit in the paint program: one at a time, until the next.
    struct PaintEdit {
        std::string bitmap;   // the file the paint program edits
        std::string texture;  // where its saves go back; empty for a picture edited as itself
        std::optional<TextureAnswer> answer;  // the answer to Save as Texture's question, kept for this edit
    };
    std::optional<PaintEdit> edit_;
    FileWatcher* paintWatcher_ = nullptr;
    bool takingBack_ = false, paintedAgain_ = false;
    QPointer<Form2> about_;
    QPointer<Form3> gallery_;
    QPointer<TextureView> textureView_;
};

}  // namespace pelvane

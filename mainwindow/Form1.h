// The main window: the File, Aircraft and Help menus, the picture view
// Image1 and the status strip StatusBar1.
#pragma once

#include <functional>
#include <string>

#include <QMainWindow>
#include <QPointer>

#include "core/AppState.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QStatusBar;

namespace pelvane {

class CommonDialog;
class ElidedLabel;
class Form2;
class Form3;
class PictureBox;
class Prompter;

// Form1 is the main window: menus, the view Image1 and the status strip StatusBar1.
class Form1 : public QMainWindow {
    Q_OBJECT
public:
    // `state` has been through StartUp.
    Form1(AppState& state, Prompter& prompter, QWidget* parent = nullptr);
    ~Form1() override;

    // Enables Save as Texture, then Save as BMP.
    void EnableSaves();
    // Opens a file named on the command line or dropped on the window: a
    // well-formed bitmap as Open BMP would, anything else as Open Texture
    // would. A failure is reported as those commands report it.
    void OpenFile(const std::string& path);

    PictureBox* View() const { return Image1; }
    QString StatusText() const;
    // The About box and the gallery while they are open, else nullptr.
    Form2* About() const;
    Form3* Gallery() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    // Runs a command; a failure it does not catch itself is reported in the
    // "I/O Error" box and the program goes on.
    void RunCommand(const std::function<void()>& command);
    // Makes `image` the current image and shows it in the view, through
    // the scratch file; a failure names `shownPath` and changes nothing.
    void ShowBuffer(Bytes image, const std::string& shownPath);
    // The current image is bytes that cannot be shown: the view shows
    // nothing rather than a picture that Save would not write.
    void KeepUnshown(Bytes image);

    void OpenTexture();
    void OpenTextureFile(const std::string& path);
    void OpenBmp();
    void OpenBmpFile(const std::string& path);
    void SaveAsTexture();
    void SaveAsBmp();
    void ShowAircraftTextures();
    void ShowAbout();
    void PickTexture(const std::string& path);

    AppState& state_;
    Prompter& prompter_;
    PictureBox* Image1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    ElidedLabel* statusText_ = nullptr;
    CommonDialog* CommonDialog1 = nullptr;  // the open dialog
    CommonDialog* CommonDialog2 = nullptr;  // the save dialog
    QAction* mTexSave = nullptr;
    QAction* mBMPSave = nullptr;
    QPointer<Form2> about_;
    QPointer<Form3> gallery_;
};

}  // namespace pelvane

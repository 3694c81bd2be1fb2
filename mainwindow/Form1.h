// The main window: the File, Aircraft, Tools and Help menus, the picture
// view Image1 and the status strip StatusBar1. It shows the workspace's
// file on show, asks the user what to do, and hands each answer to the
// workspace's steps.
#pragma once

#include <functional>
#include <string>

#include <QMainWindow>
#include <QPointer>

#include "app/Document.h"
#include "app/Workspace.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;

namespace pelvane {

class CommonDialog;
class EditsWindow;
class Form2;
class Form3;
class PaintEdits;
class PictureBox;
class Prompter;
class StatusStrip;
class TemplateDialog;
class TextureView;

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    Form1(Workspace& workspace, Prompter& prompter, QWidget* parent = nullptr);
    ~Form1() override;

    // Opens a file named on the command line or dropped on the window: a
    // well-formed bitmap as Open BMP would, anything else as Open Texture
    // would. A failure is reported as those commands report it.
    void OpenFile(const std::string& path);

    const Document& CurrentDocument() const { return workspace_.Current(); }
    PictureBox* View() const { return Image1; }
    // The status strip's whole text, and the text it shows at its width.
    QString StatusText() const;
    QString ShownStatusText() const;
    PaintEdits* Edits() const { return &workspace_.Edits(); }
    // The windows while they are open, else nullptr.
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
    // Enables the commands that need an open document, as the workspace's is.
    void UpdateActions();
    // The workspace's file on show changed.
    void Show(const Document& document);

    void OpenTexture();
    void OpenBmp();
    // Open BMP's steps report their failures in its own words.
    void OpenBitmapWith(const std::function<void()>& open);
    void SaveAsTexture();
    void SaveAsBmp();
    void ShowAircraftTextures();
    void ExportPalette();
    void ShowPreferences();
    void ShowTextureHistory();

    Workspace& workspace_;
    Prompter& prompter_;
    PictureBox* Image1 = nullptr;
    StatusStrip* StatusBar1 = nullptr;
    CommonDialog* CommonDialog1 = nullptr;  // the open dialog
    CommonDialog* CommonDialog2 = nullptr;  // the save dialog
    QAction* mTexSave = nullptr;
    QAction* mBMPSave = nullptr;
    QAction* mEdit = nullptr;
    QAction* mEditAircraft = nullptr;
    QAction* mHistory = nullptr;

    QPointer<Form2> about_;
    QPointer<Form3> gallery_;
    QPointer<TextureView> textureView_;
    QPointer<TemplateDialog> templateDialog_;
    QPointer<EditsWindow> editsWindow_;
};

}  // namespace pelvane

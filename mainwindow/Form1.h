// The main window: the File, Aircraft and Help menus, the picture view
// Image1 and the status strip StatusBar1.
#pragma once

#include <functional>

#include <QMainWindow>
#include <QPointer>

#include "Prompter.h"

class QAction;
class QLabel;
class QStatusBar;

namespace pelvane {

class CommonDialog;
class Form2;
class Form3;
class PictureBox;

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    // Runs StartUp(), so it throws FailureCode when there is no usable
    // header template.
    explicit Form1(Prompter& prompter, QWidget* parent = nullptr);
    ~Form1() override;

    // Enables Save as Texture, then Save as BMP.
    void EnableSaves();
    // Runs a command; a failure it does not catch itself is reported in the
    // "I/O Error" box and the program goes on.
    void RunCommand(const std::function<void()>& command);

    PictureBox* View() const { return Image1; }
    QString StatusText() const;
    // The About box and the gallery while they are open, else nullptr.
    Form2* About() const;
    Form3* Gallery() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    void OpenTexture();
    void OpenBmp();
    void SaveAsTexture();
    void SaveAsBmp();
    void ShowAircraftTextures();
    void ShowAbout();

    Prompter& prompter_;
    PictureBox* Image1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* statusText_ = nullptr;
    CommonDialog* CommonDialog1 = nullptr;
    CommonDialog* CommonDialog2 = nullptr;
    QAction* mTexSave = nullptr;
    QAction* mBMPSave = nullptr;
    QPointer<Form2> about_;
    QPointer<Form3> gallery_;
};

}  // namespace pelvane

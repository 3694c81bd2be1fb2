// Tools, Header Template…: the header template in use, where it was found,
// its size and its palette, and the ways to put another in its place:
// Choose…, Make from a Bitmap's Palette…, Install for Me, and Use This
// Folder's or Use Mine when both exist. The dialog checks and writes the
// files, and hands the template chosen to the workspace, which puts it in
// use; the dialog follows the template in use.
#pragma once

#include <functional>
#include <string>

#include <QDialog>

#include "core/AppState.h"
#include "core/HeaderTemplate.h"

class QFormLayout;
class QLabel;
class QPushButton;

namespace pelvane {

class PaletteSwatches;
class Prompter;
class Workspace;

class TemplateDialog : public QDialog {
    Q_OBJECT
public:
    TemplateDialog(Workspace& workspace, Prompter& prompter, QWidget* parent);

    // Shows the template in use anew.
    void Refresh();

    PaletteSwatches* Swatches() const { return swatches_; }

private:
    void Choose();
    void MakeFromBitmap();
    void InstallForMe();
    void UseAt(const std::string& place);
    void ShowEntry(int entry);

    Workspace& workspace_;
    const AppState& state_;
    Prompter& prompter_;
    QFormLayout* facts_ = nullptr;
    QLabel* lblPlace = nullptr;
    QLabel* lblSize = nullptr;
    QLabel* lblProblem = nullptr;
    QLabel* lblEntry = nullptr;
    PaletteSwatches* swatches_ = nullptr;
    QPushButton* cmdInstall = nullptr;
    QPushButton* cmdUseFolder = nullptr;
    QPushButton* cmdUseMine = nullptr;
};

}  // namespace pelvane

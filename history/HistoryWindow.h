// The texture history window: the versions kept of the texture on show,
// newest first, each with its time, size and a thumbnail. Restore puts the
// chosen version back; Revert to Opened puts back the bytes the texture had
// when it was opened in this run. Either is the workspace's step, which
// keeps what it replaces in turn; the list follows the history.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "core/History.h"

class QListWidget;
class QPushButton;

namespace pelvane {

class Prompter;
class Workspace;

class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    // The versions of `texture` that `workspace` keeps; failures are shown
    // through `prompter`.
    HistoryWindow(Workspace& workspace, std::string texture, Prompter& prompter, QWidget* parent);

    QListWidget* Versions() const { return lstVersions; }

private:
    void Fill();

    Workspace& workspace_;
    const std::string texture_;
    Prompter& prompter_;
    std::vector<TextureVersion> versions_;
    QListWidget* lstVersions = nullptr;
    QPushButton* cmdRestore = nullptr;
    QPushButton* cmdRevert = nullptr;
};

}  // namespace pelvane

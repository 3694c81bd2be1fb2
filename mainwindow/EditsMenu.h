// Tools, Stop Editing's submenu: the edits in the paint program going on,
// each stopped by choosing it, and Stop All when there are several. It
// follows the edits, and its action is enabled only while there are any.
#pragma once

#include <QMenu>

class QAction;

namespace pelvane {

class PaintEdits;

class EditsMenu : public QMenu {
    Q_OBJECT
public:
    // Becomes the menu of `action`, which must outlive it.
    EditsMenu(PaintEdits& edits, QAction* action, QWidget* parent);

private:
    void Fill();

    PaintEdits& edits_;
    QAction* action_;
};

}  // namespace pelvane

// Tools, Edits…: the edits in the paint program going on, each with its
// bitmap, the texture its saves go back to, when the paint program last
// saved it and where that save stands (taken back, matched, waiting for an
// answer, not put back). It follows the edits; Stop stops the one chosen.
#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace pelvane {

class PaintEdits;

class EditsWindow : public QDialog {
    Q_OBJECT
public:
    EditsWindow(PaintEdits& edits, QWidget* parent);

    QTreeWidget* List() const { return lstEdits; }

private:
    void Fill();

    PaintEdits& edits_;
    QTreeWidget* lstEdits = nullptr;
    QPushButton* cmdStop = nullptr;
};

}  // namespace pelvane

// The main window's one-line status strip: a single text, whose end (where
// a file's name is) stays in view.
#pragma once

#include <QStatusBar>

namespace pelvane {

class ElidedLabel;

class StatusStrip : public QStatusBar {
    Q_OBJECT
public:
    // Named `name`; its text label is `name` followed by "Text".
    StatusStrip(const QString& name, int height, QWidget* parent);

    void SetText(const QString& text);
    QString Text() const;

private:
    ElidedLabel* text_;
};

}  // namespace pelvane

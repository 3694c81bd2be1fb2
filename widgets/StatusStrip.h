// The main window's one-line status strip: a single text. A text too long
// for it keeps a file's name in view: the folder is shortened first, then
// the notes after the first sentence, or the middle; the whole text is its
// tooltip.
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
    // The text as the strip shows it.
    QString ShownText() const;

private:
    ElidedLabel* text_;
};

}  // namespace pelvane

// A picture box: either it takes the size of its picture, or it keeps its
// own size and stretches the picture to fill it. It only shows; decoding
// happens elsewhere.
#pragma once

#include <QFrame>
#include <QImage>

namespace pelvane {

class PictureBox : public QFrame {
    Q_OBJECT
public:
    enum class Sizing { OwnSize, Stretch };
    PictureBox(const QString& name, Sizing sizing, QWidget* parent);

    // An OwnSize box grows with its picture only as far as its parent has
    // room, keeping as much space after it as before it; a larger picture
    // is cut at the box's frame, never drawn over what lies around it.
    void SetPicture(const QImage& picture);
    void Clear();
    const QImage& Picture() const { return picture_; }

signals:
    // A left-button click; the second click of a double click is none.
    void clicked();
    // A left-button double click.
    void doubleClicked();
    // Enter, Return or Space while the box has the keyboard focus.
    void activated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // An OwnSize box takes its picture's size, as far as its parent has room.
    void FitPicture();

    Sizing sizing_;
    QImage picture_;
    // The release that ends a double click follows: it is no click.
    bool inDoubleClick_ = false;
};

}  // namespace pelvane

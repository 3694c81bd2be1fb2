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

    void SetPicture(const QImage& picture);
    void Clear();
    const QImage& Picture() const { return picture_; }

signals:
    // A left-button click; the second click of a double click is none.
    void clicked();
    // A left-button double click.
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Sizing sizing_;
    QImage picture_;
    // The release that ends a double click follows: it is no click.
    bool inDoubleClick_ = false;
};

}  // namespace pelvane

// A picture box: either it takes the size of its picture, or it keeps its
// own size and stretches the picture to fill it.
#pragma once

#include <QFrame>
#include <QImage>

namespace pelvane {

// The picture is kept as decoded and drawn as it is painted, so loading
// one costs no conversion for the screen.
class PictureBox : public QFrame {
    Q_OBJECT
public:
    enum class Sizing { OwnSize, Stretch };
    PictureBox(const QString& name, Sizing sizing, QWidget* parent);

    void SetPicture(const QImage& picture);
    void Clear();
    const QImage& Picture() const { return picture_; }

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Sizing sizing_;
    QImage picture_;
};

}  // namespace pelvane

// A picture box: either it takes the size of its picture, or it keeps its
// own size and stretches the picture to fill it.
#pragma once

#include <QLabel>

namespace pelvane {

class PictureBox : public QLabel {
    Q_OBJECT
public:
    enum class Sizing { OwnSize, Stretch };
    PictureBox(const QString& name, Sizing sizing, QWidget* parent);

    void SetPicture(const QPixmap& picture);
    void Clear();

signals:
    void clicked();
    void doubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Sizing sizing_;
};

}  // namespace pelvane

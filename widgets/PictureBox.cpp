#include "widgets/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace pelvane {

PictureBox::PictureBox(const QString& name, Sizing sizing, QWidget* parent)
    : QFrame(parent), sizing_(sizing)
{
    setObjectName(name);
}

void PictureBox::SetPicture(const QImage& picture)
{
    picture_ = picture;
    if (sizing_ == Sizing::OwnSize)
        resize(picture.size() + QSize(2 * frameWidth(), 2 * frameWidth()));
    update();
}

void PictureBox::Clear()
{
    picture_ = QImage();
    update();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (picture_.isNull())
        return;
    QPainter painter(this);
    if (sizing_ == Sizing::Stretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(contentsRect(), picture_);
    } else {
        painter.drawImage(contentsRect().topLeft(), picture_);
    }
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A double click is press, release, double click, release: only the
    // first release is a click.
    if (std::exchange(inDoubleClick_, false))
        return;
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QFrame::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    inDoubleClick_ = true;
    emit doubleClicked();
}

}  // namespace pelvane

#include "widgets/PictureBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace pelvane {

namespace {

// The width of the frame drawn inside a box that has the keyboard focus.
constexpr int FocusFrameWidth = 2;

}  // namespace

PictureBox::PictureBox(const QString& name, Sizing sizing, QWidget* parent)
    : QFrame(parent), sizing_(sizing)
{
    setObjectName(name);
    // A window that shows it more particularly names it better.
    setAccessibleName(tr("Picture"));
    setAccessibleDescription(tr("The picture on show"));
    if (sizing_ == Sizing::OwnSize && parent)
        parent->installEventFilter(this);
}

void PictureBox::SetPicture(const QImage& picture)
{
    picture_ = picture;
    FitPicture();
    update();
}

void PictureBox::FitPicture()
{
    if (sizing_ != Sizing::OwnSize)
        return;
    const QSize frame(2 * frameWidth(), 2 * frameWidth());
    QSize size = picture_.size() + frame;
    if (const QWidget* parent = parentWidget()) {
        const QRect room = parent->contentsRect();
        const QPoint before = pos() - room.topLeft();
        size = size.boundedTo(room.size() - QSize(2 * before.x(), 2 * before.y()));
    }
    resize(size.expandedTo(frame));
}

bool PictureBox::eventFilter(QObject* watched, QEvent* event)
{
    // The room a window gives is known once it is laid out.
    if (watched == parentWidget() && event->type() == QEvent::Resize && !picture_.isNull())
        FitPicture();
    return QFrame::eventFilter(watched, event);
}

void PictureBox::Clear()
{
    picture_ = QImage();
    update();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect inside = contentsRect();
    painter.setClipRect(inside);
    if (!picture_.isNull()) {
        if (sizing_ == Sizing::Stretch) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(inside, picture_);
        } else {
            painter.drawImage(inside.topLeft(), picture_);
        }
    }
    if (hasFocus()) {
        // Over the picture, in the highlight colour, so that the box with the
        // keyboard focus is seen whatever it shows.
        const int half = FocusFrameWidth / 2;
        painter.setPen(QPen(palette().color(QPalette::Highlight), FocusFrameWidth, Qt::SolidLine, Qt::SquareCap,
                            Qt::MiterJoin));
        painter.drawRect(inside.adjusted(half, half, -half, -half));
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

void PictureBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (event->modifiers() & ~Qt::KeypadModifier)
            break;
        event->accept();
        emit activated();
        return;
    default:
        break;
    }
    QFrame::keyPressEvent(event);
}

void PictureBox::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    update();
}

void PictureBox::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    update();
}

}  // namespace pelvane

#include "moc_PictureBox.cpp"

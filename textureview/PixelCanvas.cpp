/*
 * Shows a picture magnified by a scale factor as sharp squares, with a pixel grid at larger
 * scales. The widget is sized to the scaled picture so that an enclosing scroll area can scroll
 * it. Pointer input is turned into signals rather than acted on: hovered carries the pixel under
 * the pointer, dragged carries the pointer's movement while the left button is held, and zoomWheel
 * carries whole wheel notches made with Ctrl held.
 */
#include "textureview/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

namespace pelvane {

PixelCanvas::PixelCanvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Canvas"));
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    // Every pixel is painted over; nothing behind it needs drawing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PixelCanvas::SetPicture(const QImage& picture)
{
    picture_ = picture;
    // Applying the scale again resizes the widget to the new picture's size.
    SetScale(scale_);
    update();
}

void PixelCanvas::SetScale(double scale)
{
    scale_ = scale;
    // Sizes are rounded up so that a part pixel still gets room, and kept at least 1 so that an
    // empty picture keeps a size. For example, 101 pixels at 0.5 give 51.
    resize(std::max(1, static_cast<int>(std::ceil(picture_.width() * scale_))),
           std::max(1, static_cast<int>(std::ceil(picture_.height() * scale_))));
    update();
}

QPoint PixelCanvas::PixelAt(QPointF point) const
{
    // floor is used rather than truncation, so a point just left of or above the picture gives -1
    // and counts as outside, not as pixel 0.
    const int x = static_cast<int>(std::floor(point.x() / scale_));
    const int y = static_cast<int>(std::floor(point.y() / scale_));
    if (x < 0 || y < 0 || x >= picture_.width() || y >= picture_.height())
        return {-1, -1};
    return {x, y};
}

QRectF PixelCanvas::PixelRect(QPoint pixel) const
{
    return QRectF(pixel.x() * scale_, pixel.y() * scale_, scale_, scale_);
}

void PixelCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().dark());
    if (picture_.isNull())
        return;
    // Only the pixels under the exposed part: at 16x a 1024-pixel picture
    // is far larger than any screen.
    const QRect exposed = event->rect();
    const int left = std::max(0, static_cast<int>(std::floor(exposed.left() / scale_)));
    const int top = std::max(0, static_cast<int>(std::floor(exposed.top() / scale_)));
    // QRect's right and bottom are inclusive, hence the +1. At scale 16, an exposed x range of 40
    // to 79 gives left 2 and right 5, so pixels 2 to 4 are drawn.
    const int right = std::min(picture_.width(), static_cast<int>(std::ceil((exposed.right() + 1) / scale_)));
    const int bottom = std::min(picture_.height(), static_cast<int>(std::ceil((exposed.bottom() + 1) / scale_)));
    if (left >= right || top >= bottom)
        return;
    const QRect source(left, top, right - left, bottom - top);
    const QRectF target(left * scale_, top * scale_, source.width() * scale_, source.height() * scale_);
    // Without smoothing Qt scales by nearest neighbour: sharp squares.
    painter.drawImage(target, picture_, source);
    if (scale_ < GridScale)
        return;
    std::vector<QLineF> lines;
    // There is one line for each column edge and each row edge, so width + 1 and height + 1 lines.
    lines.reserve(static_cast<std::size_t>(source.width() + source.height() + 2));
    for (int x = left; x <= right; ++x)
        lines.emplace_back(x * scale_, target.top(), x * scale_, target.bottom());
    for (int y = top; y <= bottom; ++y)
        lines.emplace_back(target.left(), y * scale_, target.right(), y * scale_);
    // Grey at half strength shows on light and dark pixels alike.
    painter.setPen(QPen(QColor(128, 128, 128, 128), 0));
    // The pen width of 0 set above draws lines one device pixel wide at any scale.
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

void PixelCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragging_ = true;
    // Global coordinates are used because scrolling in answer to dragged moves the canvas under
    // the pointer, which would shift local ones.
    dragFrom_ = event->globalPosition().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void PixelCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_) {
        const QPoint now = event->globalPosition().toPoint();
        // Each move sends only the change since the last one, then measures from here.
        emit dragged(now - dragFrom_);
        dragFrom_ = now;
    }
    Hover(PixelAt(event->position()));
}

void PixelCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_)
        return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    setCursor(Qt::CrossCursor);
}

void PixelCanvas::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    Hover({-1, -1});
}

void PixelCanvas::wheelEvent(QWheelEvent* event)
{
    // Without Ctrl the wheel scrolls, which the scroll area does.
    if (!(event->modifiers() & Qt::ControlModifier))
        return event->ignore();
    // The event is accepted so the scroll area does not scroll as well.
    event->accept();
    // A notch is 120 eighths of a degree; a fine wheel sends less at a time.
    wheelAngle_ += event->angleDelta().y();
    const int steps = wheelAngle_ / 120;
    // Whole notches are sent and the rest carries over. Because C++ division truncates toward
    // zero, the rest keeps its sign: -130 gives one step down and keeps -10.
    wheelAngle_ %= 120;
    if (steps != 0)
        emit zoomWheel(steps, event->position());
}

void PixelCanvas::Hover(QPoint pixel)
{
    // Only a change is emitted, so moving within one pixel sends nothing.
    if (pixel == hovered_)
        return;
    hovered_ = pixel;
    emit hovered(pixel);
}

}  // namespace pelvane

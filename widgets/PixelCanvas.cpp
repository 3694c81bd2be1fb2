#include "widgets/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

namespace pelvane {

double FitScale(QSize picture, QSize room)
{
    if (picture.isEmpty())
        return 1;
    const double scale =
        std::min(double(room.width()) / picture.width(), double(room.height()) / picture.height());
    return scale >= 1 ? std::min<double>(std::floor(scale), ZoomSteps.back()) : scale;
}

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
    picture_ = picture.convertToFormat(QImage::Format_RGB32);
    SetScale(scale_);
    update();
}

void PixelCanvas::SetScale(double scale)
{
    scale_ = scale;
    resize(std::max(1, static_cast<int>(std::ceil(picture_.width() * scale_))),
           std::max(1, static_cast<int>(std::ceil(picture_.height() * scale_))));
    update();
}

QPoint PixelCanvas::PixelAt(QPointF point) const
{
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
    if (picture_.isNull())
        return painter.fillRect(event->rect(), palette().dark());
    // Only the pixels under the exposed part: at 16x a 1024-pixel picture
    // is far larger than any screen.
    const QRect exposed = event->rect();
    const int left = std::max(0, static_cast<int>(std::floor(exposed.left() / scale_)));
    const int top = std::max(0, static_cast<int>(std::floor(exposed.top() / scale_)));
    const int right = std::min(picture_.width(), static_cast<int>(std::ceil((exposed.right() + 1) / scale_)));
    const int bottom = std::min(picture_.height(), static_cast<int>(std::ceil((exposed.bottom() + 1) / scale_)));
    if (left >= right || top >= bottom)
        return;
    const QRect source(left, top, right - left, bottom - top);
    const QRectF target(left * scale_, top * scale_, source.width() * scale_, source.height() * scale_);
    if (!target.contains(QRectF(exposed)))
        painter.fillRect(exposed, palette().dark());  // the sliver past a fitted picture's last whole pixel
    const int whole = static_cast<int>(scale_);
    if (whole == scale_)
        painter.drawImage(target.topLeft(), Enlarged(source, whole));
    else
        painter.drawImage(target, picture_, source);  // unsmoothed: nearest neighbour
}

QImage PixelCanvas::Enlarged(QRect source, int scale) const
{
    // Qt's scaled drawing, and its lines for the grid, take many times as
    // long for the same squares.
    QImage enlarged(source.width() * scale, source.height() * scale, QImage::Format_RGB32);
    const std::size_t rowBytes = static_cast<std::size_t>(enlarged.width()) * sizeof(QRgb);
    const bool grid = scale >= GridScale;
    // The grid: each pixel's top and left edge half way to mid grey, which
    // shows on light and dark pixels alike.
    const auto gridded = [](QRgb colour) { return ((colour & 0xFEFEFEu) >> 1) + 0xFF404040u; };
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(picture_.constScanLine(source.top() + y)) + source.left();
        QRgb* edge = reinterpret_cast<QRgb*>(enlarged.scanLine(y * scale));
        QRgb* inside = reinterpret_cast<QRgb*>(enlarged.scanLine(y * scale + (scale > 1 ? 1 : 0)));
        for (int x = 0; x < source.width(); ++x) {
            std::fill_n(inside + x * scale, scale, from[x]);
            if (grid)
                inside[x * scale] = gridded(from[x]);
        }
        for (int copy = 2; copy < scale; ++copy)
            std::memcpy(enlarged.scanLine(y * scale + copy), inside, rowBytes);
        if (!grid) {
            if (scale > 1)
                std::memcpy(edge, inside, rowBytes);
        } else {
            for (int x = 0; x < source.width() * scale; ++x)
                edge[x] = gridded(from[x / scale]);
        }
    }
    return enlarged;
}

void PixelCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragging_ = true;
    dragFrom_ = event->globalPosition().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void PixelCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_) {
        const QPoint now = event->globalPosition().toPoint();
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
    event->accept();
    // A notch is 120 eighths of a degree; a fine wheel sends less at a time.
    wheelAngle_ += event->angleDelta().y();
    const int steps = wheelAngle_ / 120;
    wheelAngle_ %= 120;
    if (steps != 0)
        emit zoomWheel(steps, event->position());
}

void PixelCanvas::Hover(QPoint pixel)
{
    if (pixel == hovered_)
        return;
    hovered_ = pixel;
    emit hovered(pixel);
}

}  // namespace pelvane

#include "moc_PixelCanvas.cpp"

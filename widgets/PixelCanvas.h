// The drawing surface of the texture view and of the preview in Save as
// Texture's question: a picture at any scale, each pixel a
// sharp square, with a grid between the pixels from GridScale on.
#pragma once

#include <array>

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QWidget>

namespace pelvane {

// The zooms a picture is shown at on a canvas, each pixel a whole square
// of screen pixels.
inline constexpr std::array<int, 8> ZoomSteps = {1, 2, 3, 4, 6, 8, 12, 16};
// The scale at which a picture of `picture`'s size fits `room`: whole
// pixels stay equal squares (a whole zoom, up to ZoomSteps' last), and only
// a picture larger than the room is shrunk by a fraction. 1 for no picture.
double FitScale(QSize picture, QSize room);

class PixelCanvas : public QWidget {
    Q_OBJECT
public:
    // Below this scale the grid would hide the pixels.
    static constexpr double GridScale = 8;

    explicit PixelCanvas(QWidget* parent);

    // Shows `picture`; one already in QImage::Format_RGB32 is not copied.
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    // Screen pixels to a picture pixel; the canvas takes the picture's size
    // at this scale.
    void SetScale(double scale);
    double Scale() const { return scale_; }
    // The picture's pixel under a point of the canvas, or none (-1, -1).
    QPoint PixelAt(QPointF point) const;
    // Where a pixel lies on the canvas.
    QRectF PixelRect(QPoint pixel) const;

signals:
    // The pointer moved onto another pixel, or off the picture (-1, -1).
    void hovered(QPoint pixel);
    // A drag with the left button moved the pointer by `delta`.
    void dragged(QPoint delta);
    // Ctrl and the wheel: `steps` up (positive) or down, at a canvas point.
    void zoomWheel(int steps, QPointF at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Hover(QPoint pixel);
    // The `source` pixels of the picture, each a square of `scale` pixels.
    QImage Enlarged(QRect source, int scale) const;

    QImage picture_;
    double scale_ = 1;
    QPoint hovered_{-1, -1};
    bool dragging_ = false;
    QPoint dragFrom_;   // global, where the last drag step ended
    int wheelAngle_ = 0;  // a high-resolution wheel's eighths of a degree not yet a step
};

}  // namespace pelvane

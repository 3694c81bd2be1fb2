/*
 * Draws a palette as a grid of square swatches, Columns to a row, and marks each entry set in the
 * used bitset with a small square of contrasting colour. It frames the highlighted entry and
 * reports through hovered which entry the pointer is over. SwatchRect and EntryAt use the same
 * Pitch arithmetic, so painting and hit testing agree, and each setter stores its value and
 * schedules a repaint.
 */
#include "textureview/PaletteSwatches.h"

#include <QMouseEvent>
#include <QPainter>

namespace pelvane {

namespace {

// Black on light colours, white on dark ones.
QColor Contrast(QRgb colour)
{
    // qGray weighs red, green and blue into one brightness from 0 to 255, and above the middle the
    // mark is black.
    return qGray(colour) > 128 ? Qt::black : Qt::white;
}

}  // namespace

PaletteSwatches::PaletteSwatches(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Swatches"));
    setMouseTracking(true);
    // The widget is fixed at its hint, 257 by 257 with the constants shown: sixteen pitches plus
    // the closing gap line.
    setFixedSize(sizeHint());
}

QSize PaletteSwatches::sizeHint() const
{
    return {Columns * Pitch + 1, Columns * Pitch + 1};
}

void PaletteSwatches::SetColours(const QList<QRgb>& colours)
{
    colours_ = colours;
    update();
}

void PaletteSwatches::SetUsed(const std::bitset<256>& used)
{
    used_ = used;
    update();
}

void PaletteSwatches::SetHighlighted(int entry)
{
    if (entry == highlighted_)
        return;
    highlighted_ = entry;
    update();
}

QRect PaletteSwatches::SwatchRect(int entry) const
{
    // A one-pixel gap comes before each swatch. Entry 17 is at column 1, row 1, so its square
    // starts at (17, 17) and is 15 pixels wide.
    return QRect(1 + (entry % Columns) * Pitch, 1 + (entry / Columns) * Pitch, Pitch - 1, Pitch - 1);
}

int PaletteSwatches::EntryAt(QPoint point) const
{
    if (point.x() < 0 || point.y() < 0)
        return -1;
    const int column = point.x() / Pitch, row = point.y() / Pitch;
    const int entry = row * Columns + column;
    // A gap pixel counts to the swatch to its right or below it, so x 16 gives column 1. Points
    // past the last column or the last colour give -1.
    return column < Columns && entry < colours_.size() ? entry : -1;
}

void PaletteSwatches::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().dark());
    for (int entry = 0; entry < colours_.size(); ++entry) {
        const QRect swatch = SwatchRect(entry);
        const QRgb colour = colours_[entry];
        painter.fillRect(swatch, QColor(colour));
        // Colours beyond the 256 used bits are never marked.
        if (entry < static_cast<int>(used_.size()) && used_[static_cast<std::size_t>(entry)])
            painter.fillRect(QRect(0, 0, 5, 5).translated(swatch.center() - QPoint(2, 2)), Contrast(colour));
    }
    if (highlighted_ >= 0 && highlighted_ < colours_.size()) {
        // A white frame inside a black one shows against any colour.
        const QRect swatch = SwatchRect(highlighted_);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(swatch.adjusted(-1, -1, 0, 0));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
}

void PaletteSwatches::mouseMoveEvent(QMouseEvent* event)
{
    Hover(EntryAt(event->position().toPoint()));
}

void PaletteSwatches::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    Hover(-1);
}

void PaletteSwatches::Hover(int entry)
{
    // Only a change is emitted, so moving within one swatch sends nothing.
    if (entry == hovered_)
        return;
    hovered_ = entry;
    emit hovered(entry);
}

}  // namespace pelvane

#include "moc_PaletteSwatches.cpp"

// The header template's palette as 16 x 16 swatches, entry 0 at the top
// left and rows of sixteen: the entries a picture uses carry a mark, and
// one entry may be highlighted.
#pragma once

#include <bitset>

#include <QList>
#include <QRgb>
#include <QWidget>

namespace pelvane {

class PaletteSwatches : public QWidget {
    Q_OBJECT
public:
    static constexpr int Columns = 16;
    static constexpr int Pitch = 16;  // a swatch and the gap after it, in pixels

    explicit PaletteSwatches(QWidget* parent);

    void SetColours(const QList<QRgb>& colours);
    void SetUsed(const std::bitset<256>& used);
    const std::bitset<256>& Used() const { return used_; }
    // -1 for none.
    void SetHighlighted(int entry);
    int Highlighted() const { return highlighted_; }
    // The entry under a point, or -1.
    int EntryAt(QPoint point) const;
    QRect SwatchRect(int entry) const;

    QSize sizeHint() const override;

signals:
    // The pointer moved onto another swatch, or off them all (-1).
    void hovered(int entry);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Hover(int entry);

    QList<QRgb> colours_;
    std::bitset<256> used_;
    int highlighted_ = -1;
    int hovered_ = -1;
};

}  // namespace pelvane

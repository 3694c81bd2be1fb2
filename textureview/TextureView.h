// The texture view: the current image whole, zoomed from 1x to 16x or to
// fit, with the header template's palette beside it and a readout of the
// pixel or palette entry under the pointer.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <QImage>
#include <QList>
#include <QWidget>

#include "core/Bytes.h"
#include "core/HeaderTemplate.h"
#include "picture/TemplateNumbers.h"

class QAction;
class QLabel;
class QScrollArea;

namespace pelvane {

class PaletteSwatches;
class PixelCanvas;
class SettingsFile;
class Workspace;

class TextureView : public QWidget {
    Q_OBJECT
public:
    // The largest picture whose pixels' palette numbers are worked out for
    // the readout, the swatches and the marks: 4096 x 4096 pixels. A larger
    // one is shown without them.
    static constexpr std::size_t NumbersUpTo = std::size_t(4096) * 4096;
    // A picture of up to this many pixels has its numbers worked out at
    // once, in some milliseconds, and so does one whose numbers are its
    // own; any other's are worked out beside the window, which shows the
    // picture without them meanwhile and goes on answering.
    static constexpr std::size_t NumbersAtOnceUpTo = 64 * 64;
    // Zoom In and Zoom Out go through the canvas's ZoomSteps.

    // Shows the workspace's file on show with its template's palette, and
    // follows both. The window takes its place, size and zoom from the last
    // time it was closed, kept in the settings file.
    TextureView(const Workspace& workspace, QWidget* parent);
    ~TextureView() override;

    // The picture to show: the current image as decoded, or none.
    void SetPicture(const QImage& picture);
    // Another header template is in use: its palette is shown, and the
    // picture read against it.
    void SetTemplate(const HeaderTemplate& headerTemplate);

    // The screen pixels to a picture pixel.
    double Zoom() const;
    // True when the zoom follows the window's size, showing the picture whole.
    bool Fitting() const { return fitting_; }
    void ZoomIn();
    void ZoomOut();
    void ActualSize();  // 1x
    // Any zoom from 1x to 16x.
    void SetZoom(int zoom);
    void Fit();

    // What the readout line says now.
    QString Readout() const;
    // The template entries the picture's pixels stand for.
    std::bitset<256> Used() const;
    // The pixels whose colour the template's palette lacks.
    std::size_t LackingPixels() const { return lackingPixels_; }
    // Whether the numbers of the picture on show are still being worked out.
    bool WorkingOutNumbers() const { return workingOut_; }
    // Whether those pixels are marked: every other pixel is muted.
    bool MarkingLacking() const;
    void MarkLacking(bool on);
    PixelCanvas* Canvas() const { return canvas_; }
    PaletteSwatches* Swatches() const { return swatches_; }
    QScrollArea* Scroller() const { return scroller_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowPalette(const HeaderTemplate& headerTemplate);
    // The numbers of the picture on show, as the readout, the swatches and
    // the marks read them.
    void TakeNumbers(CountedNumbers counted);
    // The numbers of `job` are made (none when memory ran out): taken when
    // it is still the picture on show.
    void NumbersMade(std::uint64_t job, const std::shared_ptr<CountedNumbers>& numbers);
    // `steps` zoom steps in (positive) or out, keeping the picture point
    // under `anchor` (a point of the scroll area's viewport) where it is.
    void ZoomBy(int steps, QPointF anchor);
    void ZoomTo(int zoom, QPointF anchor);
    // Sets the scale, keeping the picture point under `anchor` (a point of
    // the scroll area's viewport) where it is.
    void Scale(double scale, QPointF anchor);
    QPointF ViewportCentre() const;
    double FitScale() const;
    void UpdateZoomText();
    void ShowPixel(QPoint pixel);
    void ShowEntry(int entry);
    void ShowSummary();
    // Pixels of other entries than `entry` are dimmed; -1 shows all alike,
    // or the pixels whose colour the palette lacks marked.
    void HighlightPixels(int entry);
    bool Lacks(std::size_t pixel) const;
    void SaveSettings() const;

    const SettingsFile& settings_;
    QList<QRgb> palette_;       // the template's 256 colours; empty when it has none
    QImage picture_;            // as decoded
    QImage colours_;            // the same in 32 bits, for fast painting
    Bytes numbers_;             // the template entry of each pixel, top row first
    std::array<std::size_t, 256> counts_{};  // pixels of each entry
    std::size_t lackingPixels_ = 0;
    // Why the picture is shown without its pixels' numbers, or empty.
    QString noNumbers_;
    // The picture on show, counted up at each one, and whether its numbers
    // are still being worked out.
    std::uint64_t numbersJob_ = 0;
    bool workingOut_ = false;
    bool fitting_ = false;
    int highlighted_ = -1;
    QPoint pointed_{-1, -1};  // the pixel under the pointer, if any

    PixelCanvas* canvas_;
    QScrollArea* scroller_;
    PaletteSwatches* swatches_;
    QLabel* swatchCaption_;
    QLabel* zoomText_;
    QLabel* readout_;
    QAction* zoomIn_ = nullptr;
    QAction* zoomOut_ = nullptr;
    QAction* markLacking_ = nullptr;
    // Works out the numbers beside the window; it tells them through the
    // window's event loop, never touching a widget itself.
    std::unique_ptr<NumbersWorker> worker_;
};

}  // namespace pelvane

/*
 * Shows the workspace's current picture in a window of its own, zoomable and draggable, beside the
 * header template's palette. Under the pointer it reads out each pixel's colour and nearest
 * palette number, or each palette entry's colour and count. SetPicture is the hub: documentChanged
 * and templateChanged lead to it, and it works out every pixel's palette number at once or, for
 * large pictures, on NumbersWorker. The worker's result comes back on the window's thread as
 * NumbersMade and is kept only if its job number is still current. TakeNumbers and HighlightPixels
 * then rebuild the canvas image. The zoom is either fitted or one of ZoomSteps, and closeEvent
 * stores it with the geometry.
 */
#include "textureview/TextureView.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/FailureCode.h"
#include "core/Palette.h"
#include "picture/Counts.h"
#include "picture/TemplateNumbers.h"
#include "textureview/PaletteSwatches.h"
#include "widgets/PixelCanvas.h"
#include "widgets/Look.h"
#include "picture/Settings.h"
#include "app/Preferences.h"
#include "app/Workspace.h"

namespace pelvane {

namespace {

// closeEvent stores the geometry and zoom under this group and these keys, and the constructor
// reads them back.
const QString SettingsGroup = QStringLiteral("TextureView");
// The zoom a closed window kept; 0 for fit.
const QString ZoomKey = QStringLiteral("zoom");
const QString GeometryKey = QStringLiteral("geometry");

QString Rgb(QRgb colour)
{
    return QStringLiteral("RGB %1, %2, %3").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

QString ZoomName(double scale)
{
    // A zoom of 1 or more prints as it is, so 2 shows as 2x. A fitted fraction gets two decimals,
    // so 0.5 shows as 0.50x.
    return scale >= 1 ? QStringLiteral("%1x").arg(scale) : QStringLiteral("%1x").arg(scale, 0, 'f', 2);
}

}  // namespace

TextureView::TextureView(const Workspace& workspace, QWidget* parent)
    : QWidget(parent, Qt::Window), settings_(workspace.Remembered().File())
{
    const HeaderTemplate& headerTemplate = workspace.Template();
    setObjectName(QStringLiteral("TextureView"));
    setWindowTitle(tr("Texture View"));
    // Closing the window deletes it, and closeEvent saves the settings before that.
    setAttribute(Qt::WA_DeleteOnClose);

    canvas_ = new PixelCanvas(this);
    scroller_ = new QScrollArea(this);
    scroller_->setObjectName(QStringLiteral("Scroller"));
    scroller_->setAlignment(Qt::AlignCenter);
    scroller_->setBackgroundRole(QPalette::Dark);
    scroller_->setWidget(canvas_);
    scroller_->setAccessibleName(tr("Picture"));
    canvas_->setAccessibleName(tr("Picture"));
    canvas_->setAccessibleDescription(
        tr("The current image at the zoom chosen; the line below reads the pixel under the pointer"));
    swatches_ = new PaletteSwatches(this);
    swatches_->setAccessibleName(tr("Header template palette"));
    swatches_->setAccessibleDescription(
        tr("The template's 256 colours, 16 to a row; those the picture uses are marked, and the line "
                       "below reads the one under the pointer"));
    swatchCaption_ = new QLabel(tr("Header template palette"), this);
    swatchCaption_->setObjectName(QStringLiteral("SwatchCaption"));
    swatchCaption_->setWordWrap(true);
    swatchCaption_->setFixedWidth(swatches_->width());
    zoomText_ = new QLabel(this);
    zoomText_->setObjectName(QStringLiteral("ZoomText"));
    zoomText_->setMinimumWidth(fontMetrics().horizontalAdvance(tr("Fit 0.00x")) + 8);
    readout_ = new QLabel(this);
    readout_->setObjectName(QStringLiteral("Readout"));
    readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The palette is set, and worker_ made, before the SetPicture at the end. SetPicture reads
    // palette_ and cancels worker_.
    ShowPalette(headerTemplate);
    worker_ = std::make_unique<NumbersWorker>([this](std::uint64_t job, std::shared_ptr<CountedNumbers> numbers) {
        // On the worker's thread: handed to the window's, and dropped there
        // should the window be gone by then.
        QMetaObject::invokeMethod(
            this, [this, job, numbers = std::move(numbers)] { NumbersMade(job, numbers); }, Qt::QueuedConnection);
    });
    // The view follows the file on show and the template in use.
    connect(&workspace, &Workspace::documentChanged, this,
            [this](const Document& document) { SetPicture(document.Picture()); });
    connect(&workspace, &Workspace::templateChanged, this,
            [this, &workspace] { SetTemplate(workspace.Template()); });

    // The zoom commands, each a button and its keys; the keys work
    // anywhere in the window.
    struct Command {
        const char* name;
        const char* caption;
        QList<QKeySequence> keys;
        void (TextureView::*run)();
    };
    // QT_TR_NOOP only marks the captions, and tr in the loop below translates them. The 1x caption
    // is not marked.
    const Command commands[] = {
        {"ZoomOut", QT_TR_NOOP("Zoom Out"), {QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence::ZoomOut}, &TextureView::ZoomOut},
        {"ZoomIn", QT_TR_NOOP("Zoom In"),
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence::ZoomIn},
         &TextureView::ZoomIn},
        {"ActualSize", "1x", {QKeySequence(Qt::CTRL | Qt::Key_0)}, &TextureView::ActualSize},
        {"FitWindow", QT_TR_NOOP("Fit"), {}, &TextureView::Fit},
    };
    auto* bar = new QHBoxLayout;
    for (const Command& command : commands) {
        auto* action = new QAction(tr(command.caption), this);
        action->setObjectName(QString::fromLatin1(command.name));
        // The platform's zoom keys are often ours already; a key bound
        // twice would be ambiguous and do nothing.
        QList<QKeySequence> keys;
        // The standard ZoomIn and ZoomOut sequences can equal a key listed before them, so each
        // key is added once and empty ones are skipped.
        for (const QKeySequence& key : command.keys)
            if (!key.isEmpty() && !keys.contains(key))
                keys << key;
        action->setShortcuts(keys);
        addAction(action);
        connect(action, &QAction::triggered, this, command.run);
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(command.name) + QStringLiteral("Button"));
        button->setDefaultAction(action);
        bar->addWidget(button);
        // Zoom In and Zoom Out are kept so that UpdateZoomText can disable them. The SetZoom or
        // Fit below calls UpdateZoomText, so this loop must run first.
        if (action->objectName() == u"ZoomIn")
            zoomIn_ = action;
        else if (action->objectName() == u"ZoomOut")
            zoomOut_ = action;
    }
    // Index 1 puts the zoom text between the Zoom Out and Zoom In buttons.
    bar->insertWidget(1, zoomText_);
    markLacking_ = new QAction(tr("Mark Colours the Palette Lacks"), this);
    markLacking_->setObjectName(QStringLiteral("mMarkLacking"));
    markLacking_->setCheckable(true);
    markLacking_->setToolTip(tr("Mute every pixel whose colour the header template's palette has"));
    connect(markLacking_, &QAction::toggled, this, &TextureView::MarkLacking);
    auto* markButton = new QToolButton(this);
    markButton->setObjectName(QStringLiteral("mMarkLackingButton"));
    markButton->setDefaultAction(markLacking_);
    bar->addWidget(markButton);
    bar->addStretch();

    auto* side = new QVBoxLayout;
    side->addWidget(swatchCaption_);
    side->addWidget(swatches_);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(scroller_, 1);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(middle, 1);
    layout->addWidget(readout_);

    connect(canvas_, &PixelCanvas::hovered, this, &TextureView::ShowPixel);
    connect(canvas_, &PixelCanvas::dragged, this, [this](QPoint delta) {
        // Subtracting the drag makes the picture follow the pointer: a drag 10 pixels right moves
        // each bar value 10 lower.
        scroller_->horizontalScrollBar()->setValue(scroller_->horizontalScrollBar()->value() - delta.x());
        scroller_->verticalScrollBar()->setValue(scroller_->verticalScrollBar()->value() - delta.y());
    });
    connect(canvas_, &PixelCanvas::zoomWheel, this, [this](int steps, QPointF at) {
        // Scale takes its anchor in viewport coordinates, so the wheel position is mapped there,
        // keeping the pixel under the pointer in place.
        ZoomBy(steps, canvas_->mapTo(scroller_->viewport(), at));
    });
    connect(swatches_, &PaletteSwatches::hovered, this, &TextureView::ShowEntry);

    const auto kept = settings_.Open(SettingsGroup);
    // restoreGeometry fails on an empty value, as on the first opening, and then the defaults
    // below apply.
    if (!restoreGeometry(kept->value(GeometryKey).toByteArray())) {
        resize(900, 700);  // room for a 256-pixel texture at 2x
        if (parent) {
            // Beside the main window, where the screen has room for it.
            move(parent->frameGeometry().topRight() + QPoint(9, 0));
        }
    }
    // A window kept from a larger screen, or a scale that leaves less room,
    // still opens whole on this one.
    KeepOnScreen(this);
    CloseOnEscape(this);
    // A stored 0, or any value that is not in ZoomSteps, falls back to fitting.
    const int zoom = kept->value(ZoomKey, 0).toInt();
    if (std::find(ZoomSteps.begin(), ZoomSteps.end(), zoom) != ZoomSteps.end())
        SetZoom(zoom);
    else
        Fit();
    ShowSummary();
    // Fit above measured no picture yet. SetPicture fits again while fitting_ holds.
    SetPicture(workspace.Current().Picture());
}

TextureView::~TextureView()
{
    // Ended first: the work stops within milliseconds, and nothing it tells
    // afterwards reaches the window.
    worker_.reset();
}

void TextureView::ShowPalette(const HeaderTemplate& headerTemplate)
{
    // An empty palette puts the template's problem in the caption and leaves no swatches to draw
    // and no numbers to work out.
    palette_ = headerTemplate.Palette().empty() ? QList<QRgb>() : ColourTable(headerTemplate.Palette());
    swatches_->SetColours(palette_);
    swatchCaption_->setText(palette_.isEmpty()
                                ? tr("No palette to show: %1")
                                      .arg(QString::fromStdString(headerTemplate.Problem()->Description))
                                : tr("Header template palette"));
}

void TextureView::SetTemplate(const HeaderTemplate& headerTemplate)
{
    ShowPalette(headerTemplate);
    // The same picture is set again so that its numbers, counts and highlights are worked out
    // against the new palette.
    SetPicture(QImage(picture_));
}

void TextureView::SetPicture(const QImage& picture)
{
    picture_ = picture;
    // colours_ is the RGB32 copy that counting and muting work from. It is null when the
    // conversion fails, which the first case below reports.
    colours_ = picture.convertToFormat(QImage::Format_RGB32);
    // Numbers still being worked out are of another picture now.
    ++numbersJob_;
    worker_->Cancel();
    workingOut_ = false;
    noNumbers_.clear();
    // counted stays empty unless it is filled here, so TakeNumbers clears the last picture's
    // numbers and counts while none are known.
    CountedNumbers counted;
    const std::size_t pixels = static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
    if (!picture.isNull() && colours_.isNull())
        noNumbers_ = tr("too large for the memory left to show it");
    else if (pixels > NumbersUpTo)
        noNumbers_ = tr("over %1 pixels, too many to read their palette numbers").arg(CountText(NumbersUpTo));
    else if (!palette_.isEmpty()) {
        // The worker is used only for large pictures whose pixels are not already numbered by the
        // palette, and only if it starts. Otherwise the numbers are counted here on the window's
        // thread, and running out of memory is reported rather than thrown.
        if (pixels > NumbersAtOnceUpTo && !NumbersAreOwn(picture, palette_)
            && worker_->Start(numbersJob_, picture, colours_, palette_)) {
            workingOut_ = true;
        } else {
            try {
                counted = CountNumbers(picture, colours_, palette_);
            } catch (const std::bad_alloc&) {
                noNumbers_ = tr("too large for the memory left to read its palette numbers");
            }
        }
    }
    highlighted_ = -1;  // the new picture shown whole
    pointed_ = QPoint(-1, -1);  // until the pointer moves over it
    // TakeNumbers also redraws the canvas, so it runs even when nothing was counted.
    TakeNumbers(std::move(counted));
    if (fitting_)
        Fit();
    ShowSummary();
}

void TextureView::TakeNumbers(CountedNumbers counted)
{
    numbers_ = std::move(counted.numbers);
    counts_ = counted.counts;
    lackingPixels_ = counted.lacking;
    swatches_->SetUsed(Used());
    // Shown anew, the swatch pointed at still picking out its pixels.
    const int entry = highlighted_;
    // -2 matches neither an entry nor -1, so HighlightPixels cannot return early and rebuilds the
    // canvas from the new numbers. The max turns -2 back into -1.
    highlighted_ = -2;
    HighlightPixels(std::max(entry, -1));
}

void TextureView::NumbersMade(std::uint64_t job, const std::shared_ptr<CountedNumbers>& numbers)
{
    // A result for an older job belongs to a picture no longer shown and is dropped.
    if (job != numbersJob_)
        return;
    workingOut_ = false;
    // A null result is reported as running out of memory.
    if (numbers)
        TakeNumbers(std::move(*numbers));
    else
        noNumbers_ = tr("too large for the memory left to read its palette numbers");
    // The readout says what it said, now with the numbers.
    if (highlighted_ >= 0)
        ShowEntry(highlighted_);
    else if (picture_.rect().contains(pointed_))
        ShowPixel(pointed_);
    else
        ShowSummary();
}

double TextureView::Zoom() const
{
    return canvas_->Scale();
}

void TextureView::ZoomIn()
{
    ZoomBy(1, ViewportCentre());
}

void TextureView::ZoomOut()
{
    ZoomBy(-1, ViewportCentre());
}

void TextureView::ZoomBy(int steps, QPointF anchor)
{
    // A fitted zoom may lie between steps, or below 1x for a large picture:
    // the first step goes to the next one either way, and none goes below 1x.
    double zoom = Zoom();
    for (; steps > 0; --steps) {
        // Adding 1e-9 skips the step equal to the current zoom despite rounding, so each pass
        // moves up at least one step. Past the last step the loop stops.
        const auto next = std::upper_bound(ZoomSteps.begin(), ZoomSteps.end(), zoom + 1e-9);
        if (next == ZoomSteps.end())
            break;
        zoom = *next;
    }
    for (; steps < 0; ++steps) {
        // lower_bound finds the first step at or above the current zoom, and the one before it is
        // the next lower step. At or below the first step, nothing lower is taken.
        const auto below = std::lower_bound(ZoomSteps.begin(), ZoomSteps.end(), zoom - 1e-9);
        if (below == ZoomSteps.begin())
            break;
        zoom = *std::prev(below);
    }
    if (zoom != Zoom())
        ZoomTo(static_cast<int>(zoom), anchor);
}

void TextureView::ActualSize()
{
    SetZoom(1);
}

void TextureView::SetZoom(int zoom)
{
    // The zoom is clamped into the range that ZoomSteps spans.
    ZoomTo(std::clamp(zoom, ZoomSteps.front(), ZoomSteps.back()), ViewportCentre());
}

void TextureView::ZoomTo(int zoom, QPointF anchor)
{
    fitting_ = false;
    // Leaving fit brings back the scroll bars, for a picture larger than the view.
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Scale(zoom, anchor);
}

void TextureView::Fit()
{
    fitting_ = true;
    // A fitted picture needs no scroll bars, and bars that came and went
    // would change the room it fits in.
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Scale(FitScale(), ViewportCentre());
}

double TextureView::FitScale() const
{
    // maximumViewportSize is the room with no scroll bars, matching Fit turning them off.
    return pelvane::FitScale(picture_.size(), scroller_->maximumViewportSize());
}

QPointF TextureView::ViewportCentre() const
{
    return QRectF(scroller_->viewport()->rect()).center();
}

void TextureView::Scale(double scale, QPointF anchor)
{
    const double old = canvas_->Scale();
    // The anchor is turned into picture coordinates through the canvas, which may be offset by
    // scrolling or centring.
    const QPointF point = canvas_->mapFrom(scroller_->viewport(), anchor) / old;
    canvas_->SetScale(scale);
    if (old != scale) {
        // The view is scrolled so the same picture point is back under the anchor. For example,
        // picture x 200 under viewport x 100 lands at canvas x 800 at scale 4, so the bar is set
        // to 700.
        const QPointF moved = point * scale - anchor;
        scroller_->horizontalScrollBar()->setValue(static_cast<int>(std::lround(moved.x())));
        scroller_->verticalScrollBar()->setValue(static_cast<int>(std::lround(moved.y())));
    }
    UpdateZoomText();
}

void TextureView::UpdateZoomText()
{
    const double zoom = Zoom();
    zoomText_->setText(fitting_ ? tr("Fit ") + ZoomName(zoom) : ZoomName(zoom));
    // Each button is disabled at its own end of ZoomSteps.
    zoomIn_->setEnabled(zoom < ZoomSteps.back());
    zoomOut_->setEnabled(zoom > ZoomSteps.front());
}

QString TextureView::Readout() const
{
    return readout_->text();
}

std::bitset<256> TextureView::Used() const
{
    std::bitset<256> used;
    // Entries past the end of counts_ stay unmarked.
    for (std::size_t entry = 0; entry < counts_.size(); ++entry)
        used[entry] = counts_[entry] > 0;
    return used;
}

void TextureView::ShowPixel(QPoint pixel)
{
    pointed_ = pixel;
    // An x of -1 is PixelCanvas's sign that the pointer is off the picture.
    if (pixel.x() < 0) {
        swatches_->SetHighlighted(-1);
        return ShowSummary();
    }
    const QRgb colour = picture_.pixel(pixel);
    QString text = tr("x %1, y %2: ").arg(pixel.x()).arg(pixel.y());
    const bool indexed = picture_.format() == QImage::Format_Indexed8;
    // In an indexed picture whose colour table is the template palette, the indices are already
    // palette numbers, so no nearest number is added.
    const bool ownNumbers = indexed && picture_.colorTable() == palette_;
    if (indexed)
        text += tr("number %1%2, ")
                    .arg(picture_.pixelIndex(pixel))
                    .arg(ownNumbers ? QString() : tr(" of its own palette"));
    text += Rgb(colour);
    int number = -1;
    if (!numbers_.empty()) {
        // numbers_ holds one entry per pixel, row after row. For example, (3, 2) in a 256-wide
        // picture is at 2 × 256 + 3 = 515.
        number = numbers_[static_cast<std::size_t>(pixel.y()) * picture_.width() + pixel.x()];
        if (!ownNumbers)
            text += tr(", nearest palette number %1").arg(number);
    } else if (workingOut_) {
        text += tr(", nearest palette number still being worked out");
    }
    // The swatch of that number is framed, and -1, while numbers are unknown, frames none.
    swatches_->SetHighlighted(number);
    readout_->setText(text);
}

void TextureView::ShowEntry(int entry)
{
    // An entry of -1 from the swatches restores the full picture and the summary.
    HighlightPixels(entry);
    swatches_->SetHighlighted(entry);
    if (entry < 0)
        return ShowSummary();
    const std::size_t count = counts_[static_cast<std::size_t>(entry)];
    readout_->setText(tr("Palette number %1: %2; %3")
                          .arg(entry)
                          .arg(Rgb(palette_[entry]))
                          .arg(workingOut_   ? tr("its pixels still being counted")
                               : count == 0 ? tr("not used")
                               : count == 1 ? tr("1 pixel")
                                            : tr("%1 pixels").arg(CountText(count))));
}

void TextureView::ShowSummary()
{
    if (picture_.isNull()) {
        readout_->setText(tr("No picture: open a texture or a bitmap."));
        return;
    }
    QString text = tr("%1 × %2 pixels").arg(picture_.width()).arg(picture_.height());
    // The reason for having no numbers comes first, then work still in progress, then the count of
    // entries used. With no palette, none of these is added.
    if (!noNumbers_.isEmpty())
        text += QStringLiteral(", ") + noNumbers_;
    else if (workingOut_)
        text += tr(", their palette numbers still being worked out…");
    else if (!palette_.isEmpty())
        text += tr(", %1 of the palette's 256 colours").arg(Used().count());
    // The count of lacking pixels is given only once it is known.
    if (MarkingLacking() && noNumbers_.isEmpty() && !workingOut_)
        text += lackingPixels_ == 0   ? tr("; no pixel has a colour the palette lacks")
                : lackingPixels_ == 1 ? tr("; 1 pixel has a colour the palette lacks")
                                      : tr("; %1 pixels have colours the palette lacks").arg(CountText(lackingPixels_));
    readout_->setText(text);
}

bool TextureView::Lacks(std::size_t pixel) const
{
    return LacksColour(colours_, palette_, numbers_, pixel);
}

bool TextureView::MarkingLacking() const
{
    return markLacking_->isChecked();
}

void TextureView::MarkLacking(bool on)
{
    // Checking again does nothing when the toggle came from the action, and it lets a caller
    // switch marking on directly.
    markLacking_->setChecked(on);
    const int entry = highlighted_;
    // The redraw is forced as in TakeNumbers, since marking changes what is shown for -1.
    highlighted_ = -2;
    HighlightPixels(std::max(entry, -1));
    ShowSummary();
}

void TextureView::HighlightPixels(int entry)
{
    // A repeat of the same entry returns without rebuilding the image, so callers that need a
    // rebuild pass -2 first.
    if (entry == highlighted_)
        return;
    highlighted_ = entry;
    // Without numbers nothing can be picked out, so the plain colours are shown.
    if (numbers_.empty())
        return canvas_->SetPicture(colours_);
    if (entry < 0 && MarkingLacking())
        return canvas_->SetPicture(MutedExcept(colours_, [&](std::size_t p) { return Lacks(p); }));
    if (entry < 0)
        return canvas_->SetPicture(colours_);
    // The entry's pixels keep their colour.
    const QImage shown = MutedExcept(colours_, [&](std::size_t p) { return numbers_[p] == entry; });
    canvas_->SetPicture(shown);
}

void TextureView::SaveSettings() const
{
    const auto settings = settings_.Open(SettingsGroup);
    settings->setValue(GeometryKey, saveGeometry());
    // 0 stands for fit, as the constructor reads it back.
    settings->setValue(ZoomKey, fitting_ ? 0 : static_cast<int>(Zoom()));
}

void TextureView::closeEvent(QCloseEvent* event)
{
    // The settings are saved before the base close, after which WA_DeleteOnClose deletes the
    // window.
    SaveSettings();
    QWidget::closeEvent(event);
}

void TextureView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A fitted picture is fitted again to the new room.
    if (fitting_)
        Fit();
}

}  // namespace pelvane

#include "moc_TextureView.cpp"

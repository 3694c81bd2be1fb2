/*
 * Asks Save as Texture's question with a preview: tabs show the picture as painted and as each
 * answer would make it, on a PixelCanvas that can be zoomed with the list or the wheel and
 * dragged. A background thread makes each answer's texture in turn through the shared preview.
 * Meanwhile a timer on the GUI thread polls which textures are made and redraws when the shown
 * tab's readiness changes. A button stores its answer and closes the box. The destructor raises
 * the stop flag the thread shares and joins it, so the work ends before the box is gone.
 */
#include "widgets/TextureQuestionBox.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "picture/TemplateNumbers.h"
#include "widgets/Look.h"
#include "widgets/PixelCanvas.h"

namespace pelvane {

// OwnSize names the question's size in its caption, as "Save at 64 × 32"; Cancel, and any value
// not listed, falls through to "Cancel".
QString TextureAnswerCaption(const TextureQuestion& question, TextureAnswer answer)
{
    switch (answer) {
    case TextureAnswer::OwnSize:
        return QCoreApplication::translate("pelvane::Prompter", "Save at %1 × %2").arg(question.width).arg(question.height);
    case TextureAnswer::MatchColours:
        return QCoreApplication::translate("pelvane::Prompter", "Match colours");
    case TextureAnswer::MatchAndDither:
        return QCoreApplication::translate("pelvane::Prompter", "Match and dither");
    case TextureAnswer::KeepNumbers:
        return QCoreApplication::translate("pelvane::Prompter", "Keep numbers");
    case TextureAnswer::AcceptDamaged:
        return QCoreApplication::translate("pelvane::Prompter", "Save Anyway");
    case TextureAnswer::Cancel:
        break;
    }
    return QCoreApplication::translate("pelvane::Prompter", "Cancel");
}

TextureQuestionBox::TextureQuestionBox(const TextureQuestion& question, const QString& title, QWidget* parent)
    : QDialog(parent), preview_(question.preview)
{
    setObjectName(QStringLiteral("TextureQuestionBox"));
    setWindowTitle(title);
    // Converted once: it fills the first tab and any tab whose texture is not made yet, and its
    // size is what Fit scales to.
    painted_ = preview_->Painted().convertToFormat(QImage::Format_RGB32);

    auto* text = new QLabel(QString::fromStdString(question.text), this);
    text->setObjectName(QStringLiteral("Text"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    tabBar_ = new QTabBar(this);
    tabBar_->setObjectName(QStringLiteral("PreviewTabs"));
    tabBar_->setFocusPolicy(Qt::TabFocus);
    tabBar_->addTab(tr("As painted"));
    // tabs_ runs parallel to the tab bar. Entry 0, "As painted", is marked with Cancel, which
    // never gets a tab of its own; Shown and Ready read it that way.
    tabs_.push_back(TextureAnswer::Cancel);
    for (const TextureAnswer answer : question.answers)
        if (answer != TextureAnswer::Cancel) {
            tabBar_->addTab(TextureAnswerCaption(question, answer));
            tabs_.push_back(answer);
        }

    zoom_ = new QComboBox(this);
    zoom_->setObjectName(QStringLiteral("PreviewZoom"));
    // Item data 0 stands for Fit and the others carry their whole zoom, so UpdateScale reads the
    // data rather than the text.
    zoom_->addItem(tr("Fit"), 0);
    for (const int zoom : ZoomSteps)
        zoom_->addItem(QStringLiteral("%1x").arg(zoom), zoom);
    auto* zoomLabel = new QLabel(tr("&Zoom:"), this);
    zoomLabel->setBuddy(zoom_);

    markLacking_ = new QCheckBox(tr("Mar&k colours the palette lacks"), this);
    markLacking_->setObjectName(QStringLiteral("MarkLacking"));

    working_ = new QLabel(tr("Making this texture…"), this);
    working_->setObjectName(QStringLiteral("Working"));

    canvas_ = new PixelCanvas(this);
    scroller_ = new QScrollArea(this);
    scroller_->setObjectName(QStringLiteral("Preview"));
    scroller_->setWidget(canvas_);
    scroller_->setAlignment(Qt::AlignCenter);
    scroller_->setMinimumSize(320, 320);
    scroller_->setAccessibleName(tr("Preview"));
    canvas_->setAccessibleName(tr("Preview"));
    canvas_->setAccessibleDescription(tr("The picture as the tab chosen above makes it"));

    tabBar_->setUsesScrollButtons(false);
    tabBar_->setExpanding(false);
    auto* controls = new QHBoxLayout;
    controls->addWidget(markLacking_);
    controls->addWidget(working_);
    controls->addStretch();
    controls->addWidget(zoomLabel);
    controls->addWidget(zoom_);

    // The buttons in the question's order, Cancel last, which Escape
    // presses; the question's first answer is the default, chosen by Enter.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    std::vector<TextureAnswer> shown = question.answers;
    // Moves Cancel to the end and keeps the others in their order: Cancel, Match colours, Keep
    // numbers becomes Match colours, Keep numbers, Cancel.
    std::stable_partition(shown.begin(), shown.end(), [](TextureAnswer a) { return a != TextureAnswer::Cancel; });
    QPushButton* defaultButton = nullptr;
    for (const TextureAnswer answer : shown) {
        auto* button = new QPushButton(TextureAnswerCaption(question, answer), this);
        buttons->addWidget(button);
        if (answer == question.answers.front())
            defaultButton = button;
        // answer_ is set before the box closes, so it holds the answer clicked; Cancel rejects the
        // dialog and every other answer accepts it.
        connect(button, &QPushButton::clicked, this, [this, answer] {
            answer_ = answer;
            if (answer == TextureAnswer::Cancel)
                reject();
            else
                accept();
        });
    }
    if (defaultButton) {
        defaultButton->setDefault(true);
        defaultButton->setFocus();
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(tabBar_);
    layout->setSpacing(4);
    layout->addWidget(scroller_, 1);
    layout->addLayout(controls);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    resize(640, 640);
    // Whole on a small screen, or at a large scale.
    KeepOnScreen(this);

    connect(tabBar_, &QTabBar::currentChanged, this, [this] { UpdatePicture(); });
    connect(markLacking_, &QCheckBox::toggled, this, [this] { UpdatePicture(); });
    connect(zoom_, &QComboBox::currentIndexChanged, this, [this] { UpdateScale(); });
    // Each wheel step moves one item along the zoom list, clamped between Fit and the largest
    // zoom; the wheel's point is not used.
    connect(canvas_, &PixelCanvas::zoomWheel, this, [this](int steps, QPointF) {
        zoom_->setCurrentIndex(std::clamp(zoom_->currentIndex() + steps, 0, zoom_->count() - 1));
    });
    // Scrolls against the pointer's movement, so the picture follows the hand.
    connect(canvas_, &PixelCanvas::dragged, this, [this](QPoint delta) {
        scroller_->horizontalScrollBar()->setValue(scroller_->horizontalScrollBar()->value() - delta.x());
        scroller_->verticalScrollBar()->setValue(scroller_->verticalScrollBar()->value() - delta.y());
    });

    // The default answer's texture is shown first.
    Show(question.answers.front());
    // Called outright because Show emits currentChanged only when the tab actually changes.
    UpdatePicture();
    // Each answer's texture is made once, in the order of the buttons; the
    // answer chosen takes it as made, or waits for the one being made. The
    // box's end stops the work at once: a texture cut short is made anew
    // when the answer chosen wants it.
    // Without a thread to be had, each answer's texture is made when it is
    // chosen, as without the preview.
    try {
        // The thread captures the preview, the stop flag and the answer list, never the box or its
        // widgets. Made gets a progress callback that returns false once stop is raised.
        maker_ = std::thread([preview = preview_, stop = stop_, answers = preview_->Answers()] {
            const MatchProgress going = [stop](int, int) { return !*stop; };
            for (const TextureAnswer answer : answers) {
                // Also checked between answers, so a stop raised after one texture is made skips
                // the rest.
                if (*stop)
                    return;
                try {
                    preview->Made(answer, going);
                } catch (...) {
                    return;  // cancelled, or a failure the answer chosen meets and reports itself
                }
            }
        });
    } catch (const std::system_error&) {
    }
    // Widgets are touched only from this thread. The timer redraws only when the shown tab's
    // readiness differs from what was drawn, and it stops once every answer is made.
    look_ = new QTimer(this);
    look_->setInterval(LookEvery);
    connect(look_, &QTimer::timeout, this, [this] {
        if (Ready() != shownReady_)
            UpdatePicture();
        const std::vector<TextureAnswer> answers = preview_->Answers();
        if (std::all_of(answers.begin(), answers.end(), [&](TextureAnswer a) { return preview_->IsMade(a); }))
            look_->stop();
    });
    look_->start();
}

TextureQuestionBox::~TextureQuestionBox()
{
    *stop_ = true;
    if (maker_.joinable())
        maker_.join();
}

TextureAnswer TextureQuestionBox::Shown() const
{
    // currentIndex is -1 when there is no tab; the clamp turns that into the "As painted" entry.
    return tabs_.at(static_cast<std::size_t>(std::max(0, tabBar_->currentIndex())));
}

void TextureQuestionBox::Show(TextureAnswer shown)
{
    // Cancel finds entry 0 and so shows the picture as painted; an answer without a tab leaves the
    // current tab as it is.
    const auto found = std::find(tabs_.begin(), tabs_.end(), shown);
    if (found != tabs_.end())
        tabBar_->setCurrentIndex(static_cast<int>(found - tabs_.begin()));
}

bool TextureQuestionBox::ShownIsReady() const
{
    return shownReady_;
}

bool TextureQuestionBox::Ready() const
{
    // The "As painted" tab is always ready; any other tab is ready once the preview reports its
    // texture made.
    return Shown() == TextureAnswer::Cancel || preview_->IsMade(Shown());
}

void TextureQuestionBox::UpdatePicture()
{
    const bool ready = Ready();
    // Records the state drawn; the timer compares against it and redraws only when it changes.
    shownReady_ = ready;
    working_->setVisible(!ready);
    // Until its texture is made, an answer's tab shows the picture as painted.
    QImage shown = ready && Shown() != TextureAnswer::Cancel
                       ? preview_->Picture(Shown()).convertToFormat(QImage::Format_RGB32)
                       : painted_;
    if (markLacking_->isChecked()) {
        // Lacking holds one flag per pixel, indexed by the pixel's position p; nonzero marks a
        // colour the palette lacks.
        const std::vector<unsigned char>& lacking = preview_->Lacking();
        shown = MutedExcept(shown, [&](std::size_t p) { return lacking[p] != 0; });
    }
    canvas_->SetPicture(shown);
    // SetPicture sized the canvas at the old scale; Fit must be worked out again for the new
    // picture.
    UpdateScale();
}

void TextureQuestionBox::UpdateScale()
{
    const int zoom = zoom_->currentData().toInt();
    // A chosen zoom is used as it is, and Fit's 0 becomes 1 when there is no picture.
    if (zoom > 0 || painted_.isNull())
        return canvas_->SetScale(std::max(zoom, 1));
    // For example, a 1000×500 picture in a 400×300 viewport fits at min(0.4, 0.6) = 0.4. A 64×64
    // one fits at floor(300/64) = 4.
    canvas_->SetScale(FitScale(painted_.size(), scroller_->maximumViewportSize()));
}

void TextureQuestionBox::keyPressEvent(QKeyEvent* event)
{
    // Enter answers only from a button. In the zoom control, the tabs or
    // the check box it does that control's job at most: someone picking a
    // zoom with the keys must not save the texture.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter is swallowed whenever a non-button has focus, so QDialog never presses the default
    // button from there; on a button, QDialog handles it.
    if (enter && focusWidget() && !qobject_cast<QPushButton*>(focusWidget())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TextureQuestionBox::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Fit depends on the viewport's size, so every resize works the scale out again.
    UpdateScale();
}

}  // namespace pelvane

#include "moc_TextureQuestionBox.cpp"

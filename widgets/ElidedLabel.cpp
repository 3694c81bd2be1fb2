#include "widgets/ElidedLabel.h"

#include <algorithm>

#include <QFontMetrics>

namespace pelvane {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    // The label's width comes from its place, never from its text.
    setMinimumWidth(1);
}

void ElidedLabel::SetFullText(const QString& text)
{
    fullText_ = text;
    Elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Elide();
}

void ElidedLabel::Elide()
{
    const int room = contentsRect().width() - std::max(indent(), 0) - 1;
    setText(fontMetrics().elidedText(fullText_, Qt::ElideLeft, std::max(room, 0)));
    setToolTip(fullText_);
}

}  // namespace pelvane

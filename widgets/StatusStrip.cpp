#include "widgets/StatusStrip.h"

#include "widgets/ElidedLabel.h"

namespace pelvane {

StatusStrip::StatusStrip(const QString& name, int height, QWidget* parent) : QStatusBar(parent)
{
    setObjectName(name);
    setSizeGripEnabled(false);
    setFixedHeight(height);
    // A label rather than a status message: menus clear status messages
    // when the pointer passes over them.
    text_ = new ElidedLabel(this, ElidedLabel::Keep::Name);
    text_->setObjectName(name + QStringLiteral("Text"));
    text_->setIndent(3);
    addWidget(text_, 1);
}

void StatusStrip::SetText(const QString& text)
{
    text_->SetFullText(text);
}

QString StatusStrip::Text() const
{
    return text_->FullText();
}

QString StatusStrip::ShownText() const
{
    return text_->text();
}

}  // namespace pelvane

#include "moc_StatusStrip.cpp"

// A one-line label that keeps the end of a long text, where a file's name
// is, and elides its start; the whole text is its tooltip.
#pragma once

#include <QLabel>

namespace pelvane {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent);

    void SetFullText(const QString& text);
    const QString& FullText() const { return fullText_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();
    QString fullText_;
};

}  // namespace pelvane

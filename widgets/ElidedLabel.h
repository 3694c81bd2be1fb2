// A one-line label that shortens a text too long for it, and shows the
// whole text as its tooltip. By default it keeps the end of the text and
// elides its start; a label that keeps the name shortens the folder of a
// path in the text first, so that a file's name and what is said of it
// stay in view; of what is still too long, the notes after a first
// sentence that fits give way, or else the middle.
#pragma once

#include <QLabel>

class QFontMetrics;

namespace pelvane {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    enum class Keep { End, Name };

    explicit ElidedLabel(QWidget* parent, Keep keep = Keep::End);

    void SetFullText(const QString& text);
    const QString& FullText() const { return fullText_; }

    // `text` shortened to `room` pixels by the rule of Keep::Name.
    static QString KeepingTheName(const QString& text, const QFontMetrics& metrics, int room);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();
    QString fullText_;
    const Keep keep_;
};

}  // namespace pelvane

#include "widgets/ElidedLabel.h"

#include <algorithm>

#include <QFontMetrics>

namespace pelvane {

ElidedLabel::ElidedLabel(QWidget* parent, Keep keep) : QLabel(parent), keep_(keep)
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

QString ElidedLabel::KeepingTheName(const QString& text, const QFontMetrics& metrics, int room)
{
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    const QString ellipsis = QString(QChar(0x2026));
    // The first path in the text: a word that starts with "/", up to where
    // the program's texts go on after a name (" (", ". ", ": ") or the end.
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size() && start < 0; ++i)
        if (text[i] == u'/' && (i == 0 || text[i - 1] == u' '))
            start = i;
    QString shortened = text;
    if (start >= 0) {
        qsizetype end = text.size();
        for (const char* stop : {" (", ". ", ": "})
            if (const qsizetype at = text.indexOf(QLatin1String(stop), start); at >= 0)
                end = std::min(end, at);
        const qsizetype slash = text.lastIndexOf(u'/', end - 1);
        if (slash > start) {
            // The folder gives way from its start, so that the folders
            // nearest the name stay.
            const QString head = text.left(start), folder = text.mid(start, slash - start), tail = text.mid(slash);
            const int left = room - metrics.horizontalAdvance(head + tail);
            const QString folderShown = metrics.elidedText(folder, Qt::ElideLeft, std::max(left, 0));
            if (!folderShown.isEmpty() && metrics.horizontalAdvance(head + folderShown + tail) <= room)
                return head + folderShown + tail;
            shortened = head + ellipsis + tail;
        }
    }
    // A first sentence that fits stays whole (a save's name and time), and
    // the notes after it give way; otherwise both ends stay.
    if (const qsizetype stop = shortened.indexOf(QLatin1String(". ")); stop > 0)
        if (metrics.horizontalAdvance(shortened.left(stop + 1) + u' ' + ellipsis) <= room)
            return metrics.elidedText(shortened, Qt::ElideRight, room);
    return metrics.elidedText(shortened, Qt::ElideMiddle, room);
}

void ElidedLabel::Elide()
{
    const int room = std::max(contentsRect().width() - std::max(indent(), 0) - 1, 0);
    setText(keep_ == Keep::Name ? KeepingTheName(fullText_, fontMetrics(), room)
                                : fontMetrics().elidedText(fullText_, Qt::ElideLeft, room));
    setToolTip(fullText_);
}

}  // namespace pelvane

#include "moc_ElidedLabel.cpp"

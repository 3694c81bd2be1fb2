/*
 * Carries file names between the file system's bytes, Qt text and file addresses, so a name that
 * is not valid text comes back byte for byte.
 */
#include "picture/Paths.h"

#include <QMimeData>
#include <QUrl>

namespace pelvane {

std::string LocalName(const QUrl& url)
{
    // Decoding the percent escapes straight to bytes skips Qt's UTF-8 reading of the path.
    QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    if (!url.host().isEmpty())
        encoded.prepend("//" + url.host(QUrl::FullyEncoded).toLatin1());
    return QByteArray::fromPercentEncoding(encoded).toStdString();
}

QUrl UrlOf(const std::string& path)
{
    return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
}

QString TextOfPath(const std::string& path)
{
    const QString text = FromPath(path);
    // A path that encodes back to the same bytes stands as itself; any other becomes its
    // percent-encoded file address.
    return ToPath(text) == path ? text : UrlOf(path).toString(QUrl::FullyEncoded);
}

std::string PathOfText(const QString& text)
{
    if (text.startsWith(QStringLiteral("file:")))
        return LocalName(QUrl(text, QUrl::StrictMode));
    return ToPath(text);
}

std::vector<std::string> DroppedFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                files.push_back(LocalName(url));
    return files;
}

}  // namespace pelvane

// File names between Qt's text and the file system's bytes.
#pragma once

#include <string>
#include <vector>

#include <QFile>
#include <QString>

class QMimeData;
class QUrl;

namespace pelvane {

inline std::string ToPath(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

inline QString FromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// A local file's name with its own bytes: read from the address still
// percent-encoded, so that a name that is not UTF-8 keeps its bytes.
std::string LocalName(const QUrl& url);
// The address of a local file by its own bytes, percent-encoded: the
// inverse of LocalName.
QUrl UrlOf(const std::string& path);

// A path as text that gives its bytes back (PathOfText): the path itself
// when it is UTF-8, else its file address, percent-encoded, for a name
// that no text could hold. For what is kept as text, such as recent files.
QString TextOfPath(const std::string& path);
std::string PathOfText(const QString& text);

// The local files among dropped data; text and remote addresses are none.
std::vector<std::string> DroppedFiles(const QMimeData* data);

}  // namespace pelvane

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

// The local files among dropped data; text and remote addresses are none.
std::vector<std::string> DroppedFiles(const QMimeData* data);

}  // namespace pelvane

// File names between Qt's text and the file system's bytes.
#pragma once

#include <string>

#include <QFile>
#include <QString>

namespace pelvane {

inline std::string ToPath(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

inline QString FromPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace pelvane

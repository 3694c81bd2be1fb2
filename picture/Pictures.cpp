#include "picture/Pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "core/FailureCode.h"
#include "core/Files.h"

namespace pelvane {

namespace {

constexpr int FullColourTable = 256;

}  // namespace

QImage DecodePicture(const Bytes& bytes, const std::string& shownPath)
{
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The reader refuses headers that claim more pixels than its allocation
    // limit before it allocates anything.
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull())
        throw FailureCode(NotAPicture, "\"" + shownPath + "\" cannot be decoded as a picture: "
                                           + reader.errorString().toStdString());
    // A palette shorter than the highest colour number in the pixels would
    // make painting read past it.
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() < FullColourTable) {
        QList<QRgb> table = image.colorTable();
        table.resize(FullColourTable, qRgb(0, 0, 0));
        image.setColorTable(table);
    }
    return image;
}

QImage LoadPictureFile(const std::string& path)
{
    return DecodePicture(ReadWholeFile(path), path);
}

QImage DecodeThroughScratch(const Bytes& bitmap, const std::string& scratchFolder, const std::string& shownPath)
{
    return DecodePicture(ScratchRoundTrip(scratchFolder, bitmap), shownPath);
}

}  // namespace pelvane

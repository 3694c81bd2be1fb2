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
    // Qt's bitmap reader leaves the pixels that an RLE stream skips as it
    // found them in memory, which would paint, and match, as any colour at
    // all. It fills a picture of the right size and format in place: one
    // cleared to colour 0 makes them 0, as the bitmap reader's colour
    // numbers have them.
    QImage image;
    const QSize size = reader.size();
    if (reader.imageFormat() == QImage::Format_Indexed8 && size.isValid()
        && qint64{size.width()} * size.height() <= qint64{QImageReader::allocationLimit()} << 20) {
        image = QImage(size, QImage::Format_Indexed8);
        image.fill(0);
    }
    if (!reader.read(&image))
        image = QImage();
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

QImage DecodeThroughScratch(const Bytes& bitmap, const std::string& scratchPath, const std::string& shownPath)
{
    return DecodePicture(ScratchRoundTrip(scratchPath, bitmap), shownPath);
}

}  // namespace pelvane

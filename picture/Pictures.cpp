#include "picture/Pictures.h"

#include <new>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "core/FailureCode.h"
#include "core/ScratchFile.h"

namespace pelvane {

namespace {

constexpr int FullColourTable = 256;

bool StartsLikeABitmap(const Bytes& bytes)
{
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

// Qt's readers refuse a picture larger than their allocation limit before
// they allocate anything; ours does the same.
void CheckAllocation(const BitmapInfo& info, int bytesPerPixel)
{
    const int limitMiB = QImageReader::allocationLimit();
    const std::uint64_t bytes = std::uint64_t(info.width) * std::uint64_t(info.height) * bytesPerPixel;
    if (limitMiB > 0 && bytes > std::uint64_t(limitMiB) << 20)
        throw FailureCode(NotAPicture, "its " + std::to_string(info.width) + " \u00D7 " + std::to_string(info.height)
                                           + " pixels need more than the " + std::to_string(limitMiB)
                                           + " MiB a picture may take");
}

QImage DecodeBitmap(const Bytes& bytes, const BitmapInfo& info)
{
    const bool indexed = info.bitsPerPixel <= 8;
    CheckAllocation(info, indexed ? 1 : 4);
    QImage image(info.width, info.height, indexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull())
        throw std::bad_alloc();
    // Colour 0 wherever the file leaves a pixel out.
    image.fill(indexed ? 0u : qRgb(0, 0, 0));
    if (indexed) {
        QList<QRgb> table(FullColourTable, qRgb(0, 0, 0));
        for (std::size_t i = 0; i < info.palette.size(); ++i)
            table[static_cast<qsizetype>(i)] = qRgb(info.palette[i].red, info.palette[i].green, info.palette[i].blue);
        image.setColorTable(table);
    }
    PaintPixels(bytes, info, {image.bits(), image.bytesPerLine()});
    return image;
}

QImage DecodeWithQt(const Bytes& bytes)
{
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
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
        throw FailureCode(NotAPicture, reader.errorString().toStdString());
    // A palette shorter than the highest colour number in the pixels would
    // make painting read past it.
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() < FullColourTable) {
        QList<QRgb> table = image.colorTable();
        table.resize(FullColourTable, qRgb(0, 0, 0));
        image.setColorTable(table);
    }
    return image;
}

}  // namespace

DecodedPicture Decode(const Bytes& bytes)
{
    // Qt would say "Unsupported image format".
    if (bytes.empty())
        throw FailureCode(NotAPicture, "the file is empty");
    DecodedPicture decoded;
    // Qt leaves the pixels of a short or skipping bitmap unwritten, so
    // bitmaps are ours to decode.
    if (!StartsLikeABitmap(bytes)) {
        decoded.image = DecodeWithQt(bytes);
        return decoded;
    }
    decoded.bitmap = ReadBitmapHeader(bytes);
    // A bitmap without a single byte of pixels is none (Qt refused it too).
    if (decoded.bitmap->pixelOffset >= bytes.size())
        ReadBitmapInfo(bytes);
    decoded.image = DecodeBitmap(bytes, *decoded.bitmap);
    try {
        ReadBitmapInfo(bytes);
    } catch (const FailureCode& failure) {
        decoded.shortfall = failure.Description;
    }
    return decoded;
}

QImage DecodePicture(const Bytes& bytes, const std::string& shownPath)
{
    try {
        return Decode(bytes).image;
    } catch (const FailureCode& failure) {
        if (failure.Number != NotAPicture)
            throw;
        throw FailureCode(NotAPicture, "\"" + shownPath + "\" cannot be decoded as a picture: " + failure.Description);
    }
}

QImage DecodeThroughScratch(const Bytes& bitmap, const std::string& scratchFolder, const std::string& shownPath)
{
    return DecodePicture(ScratchRoundTrip(scratchFolder, bitmap), shownPath);
}

}  // namespace pelvane

// Feeds any bytes to what Open BMP and the gallery do with a picture: decode
// it, then paint it in a picture box of each kind (the main window's, which
// takes the picture's size, and a gallery thumbnail, which stretches it).
// Decoding must give a picture or FailureCode(NotAPicture); painting must
// never read outside the picture or its colour table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "core/Bitmap.h"
#include "core/FailureCode.h"
#include "widgets/PictureBox.h"
#include "picture/Pictures.h"

namespace {

// Larger pictures are decodable but slow to decode and paint under the
// sanitizers, which is no fault: a bitmap of 4 x 2949123 pixels with a
// colour space of its own, its 391 bytes of file cut short, took 3 seconds
// to decode, bring to sRGB and paint, past the fuzzer's timeout of one.
// More pixels reach no other code: the sizes that count are the rows'
// and the picture's against the box, which small pictures reach as well.
constexpr qint64 LargestPicture = 1024 * 1024;

// Qt's decoders are not instrumented, so the fuzzer would see little but
// our own few branches. What a decode ends in (the failure's reason, or the
// picture's format, depth, colour count and size class) counts as coverage
// too, so that inputs reaching new ends of the decoders are kept and built on.
__attribute__((used, section("__libfuzzer_extra_counters"))) std::uint8_t Outcomes[4096];

void Count(std::size_t outcome)
{
    std::uint8_t& counter = Outcomes[outcome % sizeof Outcomes];
    if (counter < 255)
        ++counter;
}

// 0 for 0, else 1 + the position of the highest bit set.
std::size_t SizeClass(int value)
{
    std::size_t bits = 0;
    for (unsigned v = static_cast<unsigned>(std::max(value, 0)); v; v >>= 1)
        ++bits;
    return bits;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The number of pixels the picture's header claims, or 0 when it cannot be
// told before decoding. A bitmap's headers are read by our own reader, as
// the decoder reads them: Qt's cannot tell the size of every bitmap (one
// compressed as RLE4, say), which let a cut bitmap claiming a hundred
// million pixels through to be decoded.
qint64 ClaimedPixels(const pelvane::Bytes& bytes)
{
    if (pelvane::StartsLikeABitmap(bytes)) {
        try {
            const pelvane::BitmapInfo info = pelvane::ReadBitmapHeader(bytes);
            return qint64(info.width) * info.height;
        } catch (const pelvane::FailureCode&) {
            return 0;
        }
    }
    QByteArray copy(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer).size();
    return qint64(qAbs(size.width())) * qAbs(size.height());
}

// As the windows show it: the main window's view keeps the picture's size
// in a client area that shows its top left part, and a gallery thumbnail
// stretches it over its box.
void Paint(const QImage& picture)
{
    QWidget client;
    client.resize(274, 305);
    pelvane::PictureBox view(QStringLiteral("Image1"), pelvane::PictureBox::Sizing::OwnSize, &client);
    view.setFrameStyle(QFrame::Box | QFrame::Plain);
    view.move(8, 8);
    view.SetPicture(picture);
    client.grab();
    pelvane::PictureBox thumbnail(QStringLiteral("Image2"), pelvane::PictureBox::Sizing::Stretch, nullptr);
    thumbnail.resize(81, 65);
    thumbnail.SetPicture(picture);
    thumbnail.grab();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's decoders warn about every odd header; a fuzzer makes millions.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static int argc = 1;
    static char name[] = "picture_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    Paint(QImage());  // loads what the first painting needs
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const pelvane::Bytes bytes(data, data + size);
    if (ClaimedPixels(bytes) > LargestPicture)
        return 0;
    QImage picture;
    try {
        picture = pelvane::DecodePicture(bytes, "picture");
    } catch (const pelvane::FailureCode& failure) {
        Check(failure.Number == pelvane::NotAPicture);
        // The reason follows the (fixed) name; only the reason tells apart.
        Count(std::hash<std::string>()(failure.Description));
        return 0;
    }
    Count(std::hash<std::string>()(std::to_string(picture.format()) + ' ' + std::to_string(picture.depth()) + ' '
                                   + std::to_string(picture.colorCount()) + ' '
                                   + std::to_string(SizeClass(picture.width())) + ' '
                                   + std::to_string(SizeClass(picture.height()))));
    Check(!picture.isNull());
    if (picture.format() == QImage::Format_Indexed8)
        Check(picture.colorCount() == 256);
    Paint(picture);
    return 0;
}

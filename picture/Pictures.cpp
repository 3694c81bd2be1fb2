#include "picture/Pictures.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <lcms2.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "core/FailureCode.h"
#include "core/ScratchFile.h"
#include "picture/ColourTable.h"

namespace pelvane {

namespace {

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
    if (indexed)
        image.setColorTable(ColourTable(info.palette));
    PaintPixels(bytes, info, {image.bits(), image.bytesPerLine()});
    return image;
}

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// The colour space a bitmap's header names, where it is not sRGB: an
// embedded ICC profile, or endpoints and gammas. None where it is sRGB, or
// says nothing usable (many writers leave a calibrated space's endpoints
// 0), or names a profile in another file, which is not ours to open.
Profile SourceProfile(const Bytes& file, const BitmapColourSpace& space)
{
    if (space.type == ProfileEmbedded && space.profileSize > 0) {
        Profile profile(cmsOpenProfileFromMem(file.data() + space.profileStart,
                                              static_cast<cmsUInt32Number>(space.profileSize)));
        if (profile && cmsGetColorSpace(profile.get()) == cmsSigRgbData)
            return profile;
        return {};
    }
    if (space.type != LcsCalibratedRgb)
        return {};
    std::array<cmsCIExyY, 3> primaries{};
    cmsCIEXYZ white{0, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto fixed = [&](std::size_t at) { return space.endpoints[3 * i + at] / double(1u << 30); };
        const cmsCIEXYZ xyz{fixed(0), fixed(1), fixed(2)};
        const double sum = xyz.X + xyz.Y + xyz.Z;
        if (!(sum > 0) || !(xyz.Y > 0) || space.gamma[i] == 0)
            return {};
        primaries[i] = {xyz.X / sum, xyz.Y / sum, xyz.Y};
        white.X += xyz.X;
        white.Y += xyz.Y;
        white.Z += xyz.Z;
    }
    cmsCIExyY whitePoint;
    cmsXYZ2xyY(&whitePoint, &white);
    std::array<cmsToneCurve*, 3> curves{};
    for (std::size_t i = 0; i < 3; ++i)
        curves[i] = cmsBuildGamma(nullptr, space.gamma[i] / 65536.0);
    const cmsCIExyYTRIPLE triple{primaries[0], primaries[1], primaries[2]};
    Profile profile;
    if (curves[0] && curves[1] && curves[2])
        profile.reset(cmsCreateRGBProfile(&whitePoint, &triple, curves.data()));
    for (cmsToneCurve* curve : curves)
        if (curve)
            cmsFreeToneCurve(curve);
    return profile;
}

// `colours` (0xAARRGGBB) from the source profile to sRGB, alpha kept.
// False where no transform can be made of the profile.
bool ToSrgb(cmsHPROFILE source, QRgb* colours, std::size_t count)
{
    const Profile srgb(cmsCreate_sRGBProfile());
    if (!srgb)
        throw std::bad_alloc();
    const Transform transform(cmsCreateTransform(source, TYPE_BGRA_8, srgb.get(), TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                                 cmsFLAGS_COPY_ALPHA));
    if (!transform)
        return false;
    std::vector<QRgb> converted(count);
    cmsDoTransform(transform.get(), colours, converted.data(), static_cast<cmsUInt32Number>(count));
    // A profile that moves no colour by more than a step is sRGB written
    // out (as some programs embed it): the colours stay exactly as painted,
    // so that a picture in the template's colours stays in them.
    const auto step = [](QRgb a, QRgb b) {
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
    };
    bool moved = false;
    for (std::size_t i = 0; i < count && !moved; ++i)
        moved = step(colours[i], converted[i]) > 1;
    if (moved)
        std::copy(converted.begin(), converted.end(), colours);
    return true;
}

// A bitmap whose header names a colour space other than sRGB, with its
// colours in sRGB: an 8-bit one's palette entries, a deeper one's pixels.
void ConvertToSrgb(DecodedPicture& decoded, const Bytes& file)
{
    const Profile source = SourceProfile(file, decoded.bitmap->colourSpace);
    if (!source)
        return;
    QImage& image = decoded.image;
    if (image.format() == QImage::Format_Indexed8) {
        std::vector<Colour>& palette = decoded.bitmap->palette;
        QList<QRgb> table = image.colorTable();
        if (!ToSrgb(source.get(), table.data(), palette.size()))
            return;
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const QRgb c = table[static_cast<qsizetype>(i)];
            palette[i] = {static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                          static_cast<std::uint8_t>(qBlue(c))};
        }
        image.setColorTable(table);
        return;
    }
    // Format_RGB32's rows are whole words: the pixels lie end to end.
    ToSrgb(source.get(), reinterpret_cast<QRgb*>(image.bits()),
           static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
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
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() < static_cast<int>(PaletteSize))
        image.setColorTable(FullColourTable(image.colorTable()));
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
    ConvertToSrgb(decoded, bytes);
    try {
        ReadBitmapInfo(bytes);
    } catch (const FailureCode& failure) {
        decoded.shortfall = failure.Description;
    }
    return decoded;
}

QImage DecodePicture(const Bytes& bytes, const std::string& shownPath)
{
    return DecodeNamed(bytes, shownPath).image;
}

DecodedPicture DecodeNamed(const Bytes& bytes, const std::string& shownPath)
{
    try {
        return Decode(bytes);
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

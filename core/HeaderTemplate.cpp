#include "core/HeaderTemplate.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <utility>

namespace pelvane {

namespace {

// Why a header that ReadBitmapHeader reads cannot be a texture's; empty
// when it can.
std::string TextureHeaderProblem(const BitmapInfo& info)
{
    if (info.bitsPerPixel != 8)
        return "it is the header of a bitmap of " + std::to_string(info.bitsPerPixel)
               + " bits per pixel; a texture needs 8";
    if (info.compression != BiRgb)
        return "it is the header of a compressed bitmap; a texture's pixels are not compressed";
    if (info.infoHeaderSize != BitmapInfoHeaderSize || info.pixelOffset != HeaderSize)
        return "its pixels start at byte " + std::to_string(info.pixelOffset) + "; a texture's start at byte "
               + std::to_string(HeaderSize) + ", after a 40-byte information header and 256 colours";
    return {};
}

// Where the sizes lie in the file header and the information header.
constexpr std::size_t FileSizeAt = 2, WidthAt = 18, HeightAt = 22, ImageSizeAt = 34;

std::uint32_t Le32At(const Bytes& bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16
           | std::uint32_t(bytes[at + 3]) << 24;
}

void PutLe32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// The sides a texture of its own size may have.
constexpr int SmallestSide = 16, LargestSide = 2048;

}  // namespace

std::size_t TextureRowBytes(int width)
{
    return (static_cast<std::size_t>(width) + 3) & ~std::size_t(3);
}

std::size_t TextureLengthOf(int width, int height)
{
    return TextureRowBytes(width) * static_cast<std::size_t>(height);
}

HeaderTemplate::HeaderTemplate() : HeaderTemplate(Bytes(), std::string()) {}

HeaderTemplate::HeaderTemplate(Bytes header, std::string place) : header_(std::move(header)), place_(std::move(place))
{
    BitmapInfo info;
    try {
        info = ReadBitmapHeader(header_);
    } catch (const FailureCode& failure) {
        problem_ = UnusableTemplate(place_, "it is no bitmap header: " + failure.Description);
        return;
    }
    width_ = info.width;
    height_ = info.height;
    textureLength_ = info.stride * static_cast<std::size_t>(info.height);
    if (info.bitsPerPixel == 8)
        palette_ = FullPalette(info.palette);
    if (const std::string problem = TextureHeaderProblem(info); !problem.empty())
        problem_ = UnusableTemplate(place_, problem);
}

HeaderTemplate HeaderTemplate::Missing(FailureCode why)
{
    HeaderTemplate missing;
    missing.problem_ = std::move(why);
    return missing;
}

std::optional<int> HeaderTemplate::OwnSquareSide(std::size_t length) const
{
    if (problem_ || length == textureLength_ || length < TextureLengthOf(SmallestSide, SmallestSide)
        || length > TextureLengthOf(LargestSide, LargestSide))
        return std::nullopt;
    // The length grows with the side, so the one side that may fit lies at
    // the square root or just under it.
    int side = static_cast<int>(std::sqrt(static_cast<double>(length)));
    for (; side >= SmallestSide && TextureLengthOf(side, side) > length; --side) {
    }
    if (side < SmallestSide || side > LargestSide || TextureLengthOf(side, side) != length)
        return std::nullopt;
    return side;
}

Bytes HeaderTemplate::AtSize(int width, int height) const
{
    Bytes header = header_;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(TextureLengthOf(width, height));
    PutLe32(header, FileSizeAt, static_cast<std::uint32_t>(HeaderSize) + imageSize);
    PutLe32(header, WidthAt, static_cast<std::uint32_t>(width));
    // A template whose rows run top-down says so by a negative height.
    const bool topDown = static_cast<std::int32_t>(Le32At(header_, HeightAt)) < 0;
    PutLe32(header, HeightAt, static_cast<std::uint32_t>(topDown ? -height : height));
    // An image size of 0 is a bitmap's way of leaving it to the sizes.
    if (Le32At(header_, ImageSizeAt) != 0)
        PutLe32(header, ImageSizeAt, imageSize);
    return header;
}

FailureCode NoTemplateAt(const std::vector<std::string>& places)
{
    // Thousands of data folders would make a box far taller than any
    // screen: the first few places name where to look, the rest a count.
    constexpr std::size_t Named = 5;
    const std::size_t named = places.size() <= Named + 1 ? places.size() : Named;
    std::string looked;
    for (std::size_t i = 0; i < named; ++i)
        looked += (looked.empty() ? "" : ", ") + ("\"" + places[i] + "\"");
    if (named < places.size())
        looked += " and " + std::to_string(places.size() - named) + " more places";
    return FailureCode(ENOENT, "No header template was found. Looked for " + looked
                                   + ". To make one, run \"pelvane-header --install\" or install the pelvane package.");
}

FailureCode UnusableTemplate(const std::string& place, const std::string& reason)
{
    return FailureCode(EINVAL, "\"" + place + "\" cannot be the header template: " + reason);
}

}  // namespace pelvane

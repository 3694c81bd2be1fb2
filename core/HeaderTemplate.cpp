#include "core/HeaderTemplate.h"

#include <cerrno>
#include <utility>

#include "core/AppState.h"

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

}  // namespace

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
    if (info.bitsPerPixel == 8) {
        palette_ = info.palette;
        palette_.resize(PaletteSize, Colour{0, 0, 0});
    }
    if (const std::string problem = TextureHeaderProblem(info); !problem.empty())
        problem_ = UnusableTemplate(place_, problem);
}

FailureCode NoTemplateAt(const std::vector<std::string>& places)
{
    std::string looked;
    for (const std::string& place : places)
        looked += (looked.empty() ? "" : ", ") + ("\"" + place + "\"");
    return FailureCode(ENOENT, "No header template was found. Looked for " + looked
                                   + ". To make one, run \"pelvane-header --install\" or install the pelvane package.");
}

FailureCode UnusableTemplate(const std::string& place, const std::string& reason)
{
    return FailureCode(EINVAL, "\"" + place + "\" cannot be the header template: " + reason);
}

}  // namespace pelvane

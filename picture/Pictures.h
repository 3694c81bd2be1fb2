// Decoding pictures for the screen and for Save as Texture. Each function
// returns the decoded picture or throws the failure; showing it is the
// picture box's work.
#pragma once

#include <optional>
#include <string>

#include <QImage>

#include "core/Bitmap.h"
#include "core/Bytes.h"

namespace pelvane {

struct DecodedPicture {
    QImage image;
    // A bitmap's headers; none for a picture of another format.
    std::optional<BitmapInfo> bitmap;
    // Why a bitmap's pixels are not all there, or empty when they are.
    std::string shortfall;
};

// Decodes picture bytes: a bitmap with our own reader, any other format
// with Qt's. A bitmap's pixels that its file does not hold (rows cut off,
// pixels an RLE stream skips) are colour 0, the same every time, never
// memory left from before. A picture of up to 8 bits per pixel comes back
// as Format_Indexed8 with a full 256-entry colour table (entries its file
// lacks are black), so that no pixel can paint from beyond it; a deeper
// bitmap as Format_RGB32. Throws FailureCode NotAPicture, saying why, when
// the bytes are no picture that can be decoded.
DecodedPicture Decode(const Bytes& bytes);
// Decode's picture; a failure names `shownPath`.
QImage DecodePicture(const Bytes& bytes, const std::string& shownPath);
// Decode, a failure naming `shownPath`.
DecodedPicture DecodeNamed(const Bytes& bytes, const std::string& shownPath);
// Decodes a bitmap through a scratch file made in `scratchFolder`
// (ScratchRoundTrip): written, read back and gone again. A picture that
// cannot be decoded is named by `shownPath`, the file the user chose; a
// scratch file that cannot be made, written or read is named by its folder.
QImage DecodeThroughScratch(const Bytes& bitmap, const std::string& scratchFolder, const std::string& shownPath);

}  // namespace pelvane

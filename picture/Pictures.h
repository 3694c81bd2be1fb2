// Decoding pictures for the screen. Each function returns the decoded
// picture or throws the failure; showing it is the picture box's work.
#pragma once

#include <string>

#include <QImage>

#include "core/Bytes.h"

namespace pelvane {

// Decodes picture bytes with Qt's image reader. Throws FailureCode
// NotAPicture (481), naming `shownPath`, when they are no picture Qt can
// decode. An indexed picture comes back with a full 256-entry colour table
// (entries its file lacks are black), so that no pixel can paint from
// beyond it.
QImage DecodePicture(const Bytes& bytes, const std::string& shownPath);
// Reads and decodes the picture file at `path`.
QImage LoadPictureFile(const std::string& path);
// Decodes a bitmap through a scratch file made in `scratchFolder`
// (ScratchRoundTrip): written, read back and gone again. A picture that
// cannot be decoded is named by `shownPath`, the file the user chose; a
// scratch file that cannot be made, written or read is named by its folder.
QImage DecodeThroughScratch(const Bytes& bitmap, const std::string& scratchFolder, const std::string& shownPath);

}  // namespace pelvane

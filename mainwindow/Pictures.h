// Putting pictures on the screen: decoding a picture file, showing the
// current image through the scratch file, and the top-level report.
#pragma once

#include <functional>
#include <string>

#include <QString>

#include "AppState.h"

namespace pelvane {

class PictureBox;

// Decodes the picture file with Qt's image reader into the box. Throws
// FailureCode NotAPicture (481) when it is no picture Qt can decode, and
// the file system's failure when it cannot be read.
void LoadPictureFile(const std::string& path, PictureBox* box);

// Shows the bytes in the box through the scratch file in the work folder:
// written, decoded, then deleted (also when the decode fails, so that no
// stale scratch file is ever read again). `afterDecode` runs between the
// decode and the delete.
void ShowBytes(const Bytes& bitmap, PictureBox* box, const std::function<void()>& afterDecode = {});
// ShowBytes of the current image.
void ShowBuffer(PictureBox* box, const std::function<void()>& afterDecode = {});

// "Error N: description", the line a failure is reported with.
QString FailureText(int number, const std::string& description);

// File names between Qt's text and the file system's bytes.
std::string ToPath(const QString& name);
QString FromPath(const std::string& path);

}  // namespace pelvane

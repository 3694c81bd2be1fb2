// The byte conversions between textures and bitmaps, and the file
// operations every command reads and writes with. Files are read and
// written whole; each operation closes what it opened on every path.
#pragma once

#include <cstddef>
#include <string>

#include "AppState.h"

namespace pelvane {

// App.HeaderTemplate followed by the texture, unchanged.
Bytes TextureToBitmap(const Bytes& texture);
// The bitmap less its first HeaderSize bytes; empty when it is no longer.
Bytes BitmapToTexture(const Bytes& bitmap);
// True when the bytes begin with BitmapSignature.
bool LooksLikeBitmap(const Bytes& bytes);

// The whole file. An empty file gives empty bytes.
Bytes ReadWholeFile(const std::string& path);
// The file's first `limit` bytes, or all of a shorter file.
Bytes ReadFileStart(const std::string& path, std::size_t limit);
// Writes the bytes from the file's first byte, creating a missing file and
// never shortening a longer one. Refuses a symbolic link at the path.
void WriteOver(const std::string& path, const Bytes& bytes);
// Afterwards the file holds exactly the bytes. A regular (or missing) file
// is replaced by renaming a finished temporary file over it, so a failure
// leaves the old file as it was; a symbolic link is followed and stays.
void ReplaceFile(const std::string& path, const Bytes& bytes);
// Removes the name (a symbolic link itself, not its target) if it exists.
void RemoveFile(const std::string& path);
// Deletes the file; fails when it does not exist.
void DeleteFile(const std::string& path);

}  // namespace pelvane

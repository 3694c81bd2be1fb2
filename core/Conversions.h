// The byte conversions between textures and bitmaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/Bytes.h"
#include "core/Deadline.h"
#include "core/FileHandle.h"
#include "core/HeaderTemplate.h"
#include "core/ReplaceFile.h"

namespace pelvane {

// The header template followed by the texture, unchanged.
Bytes TextureToBitmap(const Bytes& header, const Bytes& texture);
// The bitmap less its first HeaderSize bytes; empty when it is no longer.
Bytes BitmapToTexture(const Bytes& bitmap);

// A texture file read for showing.
struct TextureFile {
    // The bitmap to show: the header template followed by the file's bytes,
    // or the file's own bytes when it is a well-formed bitmap already (as
    // aircraft packages sometimes ship them).
    // A texture of another square size than the template's (see
    // HeaderTemplate::OwnSquareSide) has the template made for its size in
    // front of it.
    Bytes image;
    bool isBitmap = false;
    // What the user is told of it: "a 128 × 128 texture; the header
    // template's palette at that size", or empty.
    std::string note;
};
// The header that a texture file of `size` bytes is shown with, and what
// the user is told of it (TextureFile::note).
struct TextureHeader {
    Bytes header;
    std::string note;
};
TextureHeader HeaderForTexture(std::size_t size, const HeaderTemplate& headerTemplate);

// A texture file opened to become a bitmap without being read whole: the
// header it takes and its first bytes, which show that it is no bitmap
// already, with the rest of it left in the file for the kernel to copy
// behind them (FileContent).
struct TextureToCopy {
    FileHandle file;
    Bytes head;                  // the header, then the texture's first bytes
    std::uint64_t restFrom = 0;  // where in the file the rest begins
    std::uint64_t size = 0;      // the file's size, when it was opened
    std::string note;            // as TextureFile::note

    FileContent Content() const { return {head, file.Descriptor(), restFrom, size}; }
};
// Opens the texture file at `path` to be copied behind its header; none
// where it is to be read whole instead (ReadTextureFile): anything but a
// regular file, a file larger than the read limit, and a file that begins
// as a bitmap does, which may be one.
std::optional<TextureToCopy> OpenTextureToCopy(const std::string& path, const HeaderTemplate& headerTemplate,
                                               const FileLimits& limits = {});

// Reads the texture file at `path` and makes the bitmap that shows it.
TextureFile ReadTextureFile(const std::string& path, const HeaderTemplate& headerTemplate);
// The same for a texture file's bytes, read already.
TextureFile TextureFileFrom(Bytes file, const HeaderTemplate& headerTemplate);

}  // namespace pelvane

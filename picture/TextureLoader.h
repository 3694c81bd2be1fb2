// The one way a file becomes what the windows show: its bytes (what Save
// writes), the decoded picture, and whether the file was a bitmap already.
// Each caller keeps its own rule: Open Texture refuses a bitmap, the
// gallery's fill stops quietly at the first failure, a pick reports it.
#pragma once

#include <string>

#include <QImage>

#include "core/Bytes.h"
#include "core/HeaderTemplate.h"

namespace pelvane {

struct LoadedFile {
    std::string path;
    // The header template followed by the file's bytes, or the file's own
    // bytes when it is a well-formed bitmap.
    Bytes image;
    bool isBitmap = false;
    // Null until decoded.
    QImage picture;
    // What the user is told of the texture (TextureFile::note), or empty.
    std::string note = {};
};

class TextureLoader {
public:
    // `headerTemplate` and `scratchFolder` must outlive the loader; they
    // are read at each load, so the loader follows what they become.
    TextureLoader(const HeaderTemplate& headerTemplate, const std::string& scratchFolder);

    // Reads the file once, without decoding it.
    LoadedFile Read(const std::string& path) const;
    // Decodes `file.image` into `file.picture`: a texture through the
    // scratch file, a bitmap directly. Throws FailureCode NotAPicture,
    // naming the file, when it cannot be decoded.
    void Decode(LoadedFile& file) const;
    // Read, then Decode.
    LoadedFile Load(const std::string& path) const;
    // The texture file `path` as its bytes `file` give it, decoded: for a
    // texture just written, shown from the bytes written rather than read
    // back.
    LoadedFile FromBytes(const std::string& path, Bytes file) const;

private:
    const HeaderTemplate& headerTemplate_;
    const std::string& scratchFolder_;
};

}  // namespace pelvane

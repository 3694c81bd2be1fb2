// pelvane-convert's to-texture: Save as Texture for a shell, its question
// answered by the command line's options.
#pragma once

#include <iosfwd>
#include <string>

#include "core/Bytes.h"
#include "core/HeaderTemplate.h"

namespace pelvane::convert {

// The answer to Save as Texture's question when colours are missing.
enum class MissingColours { Refuse, Match, Dither, KeepNumbers };

struct TextureOptions {
    MissingColours missingColours = MissingColours::Refuse;
    bool acceptDamaged = false;  // a bitmap whose pixels are not all in its file is converted
    bool ownSize = false;        // a square picture of another size than the template's is saved at its own
};

// Save as Texture's bytes of the bitmap `input`, which is to replace
// `output`; the questions it would ask are answered by the options, and
// without one the file is refused. Notes go to `err`. Throws FailureCode
// saying why the file is refused.
Bytes ToTexture(const std::string& input, const std::string& output, const HeaderTemplate& headerTemplate,
                const TextureOptions& options, std::ostream& err);

}  // namespace pelvane::convert

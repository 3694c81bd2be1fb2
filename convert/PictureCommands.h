// What pelvane-convert does with Qt's picture code: to-texture's texture of
// a bitmap, and the history's limits from the settings file. to-bmp needs
// neither, and starts without loading Qt at all: the program reaches this
// code through the module it loads for to-texture, history and restore
// (PictureModule.h); the tests link it.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "core/Bytes.h"
#include "core/HeaderTemplate.h"
#include "core/History.h"

namespace pelvane::convert {

// The answer to Save as Texture's question when colours are missing.
enum class MissingColours { Refuse, Match, Dither, KeepNumbers };

struct TextureOptions {
    MissingColours missingColours = MissingColours::Refuse;
    bool acceptDamaged = false;  // a bitmap whose pixels are not all in its file is converted
    bool ownSize = false;        // a square picture of another size than the template's is saved at its own
};

class PictureCommands {
public:
    virtual ~PictureCommands() = default;

    // Save as Texture's bytes of the bitmap `input`, which is to replace
    // `output`; the questions it would ask are answered by the options, and
    // without one the file is refused. Notes go to `err`. Throws FailureCode
    // saying why the file is refused.
    virtual Bytes ToTexture(const std::string& input, const std::string& output, const HeaderTemplate& headerTemplate,
                            const TextureOptions& options, std::ostream& err) const = 0;

    // How much the history of textures keeps, as the settings file says.
    virtual HistoryLimits Limits() const = 0;
};

// Gives the picture commands when first needed; throws FailureCode when
// they cannot be had.
using PictureCommandsSource = std::function<const PictureCommands&()>;

}  // namespace pelvane::convert

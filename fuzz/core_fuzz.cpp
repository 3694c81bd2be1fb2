// Feeds a header template and a texture, of any bytes, through what the
// program does with them: the start-up reads the template from the start
// folder, Open Texture reads the texture file and puts the template in front
// of it, the picture goes through the scratch file, and the Save commands
// write it back. Every step must give exactly the bytes it promises or fail
// with a FailureCode, and never read or write out of bounds.
//
// Input: a 2-byte little-endian template length, the template, the texture.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include "core/AppState.h"
#include "core/Bitmap.h"
#include "core/Conversions.h"
#include "core/FailureCode.h"
#include "core/FileReading.h"
#include "core/ReplaceFile.h"
#include "core/ScratchFile.h"

namespace {

using pelvane::Bytes;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The start folder for every input, removed when the fuzzer ends.
std::string folder;

void RemoveFolder()
{
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // In memory where there is such a folder: every input is written and
    // flushed several times.
    const std::filesystem::path base =
        ::access("/dev/shm", W_OK) == 0 ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string pattern = (base / "pelvane-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    folder = pattern;
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t templateLength = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
    const Bytes templateFile(data + 2, data + 2 + templateLength);
    const Bytes texture(data + 2 + templateLength, data + size);

    // The start-up takes the template's first HeaderSize bytes, or refuses.
    pelvane::ReplaceFile(folder + "/header2", templateFile);
    pelvane::AppState state;
    try {
        pelvane::StartUp(state, folder);
        Check(templateFile.size() >= pelvane::HeaderSize);
        Check(state.HeaderTemplate.Header() == Bytes(templateFile.begin(), templateFile.begin() + pelvane::HeaderSize));
    } catch (const pelvane::FailureCode& failure) {
        Check(templateFile.size() < pelvane::HeaderSize && failure.Number == EINVAL);
        return 0;
    }
    const Bytes& header = state.HeaderTemplate.Header();

    // The conversions, byte for byte.
    const Bytes bitmap = pelvane::TextureToBitmap(header, texture);
    Check(bitmap.size() == header.size() + texture.size());
    Check(pelvane::BitmapToTexture(bitmap) == texture);

    // Open Texture.
    const std::string texturePath = folder + "/texture.r8";
    pelvane::ReplaceFile(texturePath, texture);
    const pelvane::TextureFile file = pelvane::ReadTextureFile(texturePath, state.HeaderTemplate);
    Check(file.isBitmap == pelvane::IsWellFormedBitmap(texture));
    // A square texture of another size than the template's gets the
    // template made for its size, and a note that says so.
    const std::optional<int> side = state.HeaderTemplate.OwnSquareSide(texture.size());
    Check(file.note.empty() == (file.isBitmap || !side));
    Check(file.image
          == (file.isBitmap ? texture
                            : side ? pelvane::TextureToBitmap(state.HeaderTemplate.AtSize(*side, *side), texture)
                                   : bitmap));

    // Showing it: through a scratch file that leaves nothing in its folder.
    state.ScratchFolder = folder;
    Check(pelvane::ScratchRoundTrip(state.ScratchFolder, file.image) == file.image);
    Check(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()) == 2);

    // Save as BMP and Save as Texture over the file read.
    pelvane::ReplaceFile(texturePath, file.image);
    Check(pelvane::ReadWholeFile(texturePath) == file.image);
    pelvane::ReplaceFile(texturePath, pelvane::BitmapToTexture(file.image));
    Check(pelvane::ReadWholeFile(texturePath) == pelvane::BitmapToTexture(file.image));

    // What the bitmap reader makes of the template and the image.
    // (The template was parsed at start: whatever its bytes, it has a
    // palette of 256 colours or none, and a problem wherever it has none.)
    const pelvane::HeaderTemplate& parsed = state.HeaderTemplate;
    Check(parsed.Palette().empty() || parsed.Palette().size() == pelvane::PaletteSize);
    Check(!parsed.Palette().empty() || parsed.Problem().has_value());
    try {
        pelvane::ReadBitmapInfo(file.image);
        Check(pelvane::IsWellFormedBitmap(file.image));
    } catch (const pelvane::FailureCode& failure) {
        Check(failure.Number == pelvane::NotAPicture && !pelvane::IsWellFormedBitmap(file.image));
    }
    return 0;
}

// The names the program gives files: the bitmap of a texture and back, an
// aircraft's slots, and the names the save dialogs propose. The windows,
// the gallery and pelvane-convert all name files by these rules.
#pragma once

#include <optional>
#include <string>

namespace pelvane {

// The file's name without its folder.
std::string FileName(const std::string& path);
// The folder that holds `path`: "." for a name alone, "/" for a file in
// the root.
std::string FolderOf(const std::string& path);

// `path` from the root: a relative name is taken from the current folder,
// as when it was given. The name keeps its bytes; a path that cannot be
// made whole (the current folder has gone) stays as it is.
std::string AbsolutePath(const std::string& path);

// Whether a folder named by an environment variable (XDG_DATA_HOME, HOME,
// ...) counts: only when it is set and absolute; a relative one is
// ignored, as the XDG base directory rules say.
bool IsAbsoluteFolder(const char* folder);

// The bitmap a texture becomes beside it: "demo.0af" gives "demo.0af.bmp".
std::string BitmapNameFor(const std::string& texture);

// The texture a bitmap was made from, its name less ".bmp" in any case:
// "demo.0af.bmp" gives "demo.0af". Nothing for a name not ending in ".bmp".
std::optional<std::string> TextureNameOf(const std::string& bitmap);

// What Save as Texture proposes for a picture: the texture a bitmap was
// made from ("demo.0af.bmp" gives "demo.0af"), else the picture's name
// less its extension with ".r8"; never a name the picture itself could have.
std::string ProposedTextureName(const std::string& picture);

// What Export Palette proposes for the file on show, beside it: a
// texture's whole name with ".gpl" ("demo.0af" gives "demo.0af.gpl"), a
// picture's less its extension ("demo.bmp" gives "demo.gpl"); nothing when
// nothing is on show.
std::string ProposedPaletteName(const std::string& shown, bool isTexture);

// The ten slots of an aircraft, ".0af" to ".9af".
inline constexpr int AircraftSlots = 10;
std::string SlotSuffix(int slot);
// The aircraft's texture in `slot`: its base followed by the slot's suffix.
std::string SlotPath(const std::string& base, int slot);
// The base path of the aircraft that `anyTexture` belongs to: the name less
// its last four characters, whatever they are ("cessna.0afx" gives
// "cessna."). Nothing for a name too short to hold an extension.
std::optional<std::string> AircraftBaseOf(const std::string& anyTexture);

}  // namespace pelvane

/*
 * Maps a file name to a palette format, renders a list of colours as that format's bytes, and
 * writes the header template's palette through ReplaceFile. ExportPalette checks the name first
 * and the palette second, so a bad name is reported even when the template has no palette.
 */
#include "core/Palette.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "core/FailureCode.h"
#include "core/ReplaceFile.h"

namespace pelvane {

namespace {

void Append(Bytes& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

std::string Lower(std::string text)
{
    // Each char goes through unsigned char, as tolower requires for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

std::optional<PaletteFormat> PaletteFormatOf(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    // The dot must come after the last slash: "skins.v2/demo" has no extension and gives nothing.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return std::nullopt;
    // Lower-cased, so "demo.GPL" names GIMP's format too.
    const std::string extension = Lower(path.substr(dot + 1));
    if (extension == "gpl")
        return PaletteFormat::Gimp;
    if (extension == "pal")
        return PaletteFormat::Jasc;
    if (extension == "act")
        return PaletteFormat::Act;
    return std::nullopt;
}

Bytes PaletteFile(const std::vector<Colour>& colours, PaletteFormat format, const std::string& name)
{
    Bytes file;
    char line[64];
    switch (format) {
    case PaletteFormat::Gimp: {
        // The name is one line of the file: a line break or another control
        // character in it would end that line early.
        std::string oneLine = name;
        for (char& c : oneLine)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = ' ';
        // Sixteen columns, as the template's ramps run.
        Append(file, "GIMP Palette\nName: " + oneLine + "\nColumns: 16\n#\n");
        for (std::size_t i = 0; i < colours.size(); ++i) {
            // Each channel is right-aligned in three columns: red 255, green 0, blue 16 at index 5
            // gives "255   0  16", a tab, then "Index 5".
            std::snprintf(line, sizeof line, "%3d %3d %3d\tIndex %zu\n", colours[i].red, colours[i].green,
                          colours[i].blue, i);
            Append(file, line);
        }
        break;
    }
    case PaletteFormat::Jasc:
        // Paint Shop Pro writes these with DOS line ends, and some readers want them.
        Append(file, "JASC-PAL\r\n0100\r\n" + std::to_string(colours.size()) + "\r\n");
        for (const Colour& c : colours) {
            std::snprintf(line, sizeof line, "%d %d %d\r\n", c.red, c.green, c.blue);
            Append(file, line);
        }
        break;
    case PaletteFormat::Act:
        // No header and no count: three bytes a colour, so 256 colours make 768 bytes.
        for (const Colour& c : colours)
            file.insert(file.end(), {c.red, c.green, c.blue});
        break;
    }
    return file;
}

void ExportPalette(const std::string& path, const HeaderTemplate& headerTemplate)
{
    const std::optional<PaletteFormat> format = PaletteFormatOf(path);
    if (!format)
        throw FailureCode(EINVAL, "Export palette \"" + path + "\": a palette file's name ends in .gpl (GIMP), "
                                  ".pal (JASC) or .act (Adobe)");
    // An empty palette leaves nothing to export, so the template's own Problem() is what gets
    // thrown.
    if (headerTemplate.Palette().empty())
        throw *headerTemplate.Problem();
    // The palette's name is the file's stem: "/skins/demo.0af.gpl" gives "demo.0af"; only GIMP's
    // format keeps it.
    ReplaceFile(path, PaletteFile(headerTemplate.Palette(), *format, std::filesystem::path(path).stem().string()));
}

}  // namespace pelvane

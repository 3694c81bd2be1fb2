// Text as it is shown to a person.
#pragma once

#include <cstdint>
#include <string>

namespace pelvane {

// The text with every control character (a line break, an escape code)
// written as \xHH, so that a name printed to a terminal cannot move the
// cursor, clear the screen or start a line that seems the program's own.
std::string EscapeControls(const std::string& text);

// The number with its thousands set apart by commas: "1,234,567", as a
// shell's messages give sizes.
std::string Grouped(std::uint64_t number);

}  // namespace pelvane

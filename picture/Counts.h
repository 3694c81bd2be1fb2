// A count as the windows' and Save as Texture's sentences write it.
#pragma once

#include <cstdint>

#include <QString>

namespace pelvane {

// `n` with its digits grouped as the texts' language groups them: 65536 as
// "65,536" in English, "65.536" in German. The language is that of the
// catalogue the program has loaded (pelvane-convert loads none: English),
// not the locale's alone, so that a count reads as the sentence round it.
QString CountText(std::uint64_t n);

}  // namespace pelvane

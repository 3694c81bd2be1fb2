// A whole file's content, or the current image, held in memory.
#pragma once

#include <vector>

namespace pelvane {

using Bytes = std::vector<unsigned char>;

}  // namespace pelvane

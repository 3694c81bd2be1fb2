#include "core/Memory.h"

#include <malloc.h>

namespace pelvane {

void KeepFreedMemoryForReuse()
{
    constexpr int Keep = 64 << 20;  // far above any picture's buffers
    ::mallopt(M_TRIM_THRESHOLD, Keep);
    ::mallopt(M_MMAP_THRESHOLD, Keep);
}

}  // namespace pelvane

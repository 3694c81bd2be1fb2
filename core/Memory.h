// How the process keeps memory it has freed.
#pragma once

namespace pelvane {

// Every command takes buffers of a picture's size and frees them again:
// keep freed memory for the next command, rather than give it back to the
// system and fault it in anew each time (which costs more here than
// reading, converting and decoding a texture). Called once, by main.
void KeepFreedMemoryForReuse();

}  // namespace pelvane

// pelvane-convert's history of textures: keeping a texture's bytes before
// a conversion replaces it, listing the versions kept, and restoring one.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "core/Bytes.h"
#include "core/History.h"

namespace pelvane::convert {

// Keeps the texture's bytes in the history before `replacement` takes its
// place, pruning as `pruning` says. Throws FailureCode, naming
// --no-history, when no copy can be kept: the texture must then be left as
// it is.
void KeepForHistory(const TextureHistory& history, const std::string& texture, const Bytes& replacement,
                    TextureHistory::Pruning pruning = TextureHistory::Pruning::Now);

// `history TEXTURE` and `restore [--version N] [--no-history] TEXTURE`;
// `args` begins with the command. Gives the exit status: 0 done, 1 failed,
// 2 a usage error.
int RunHistoryCommand(const std::vector<std::string>& args, const TextureHistory& history, std::ostream& out,
                      std::ostream& err);

}  // namespace pelvane::convert

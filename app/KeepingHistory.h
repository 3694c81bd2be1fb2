// Replacing a texture from a window: its old bytes are kept in the history
// first, and when no copy can be kept the user is asked before anything is
// replaced, No being the default.
#pragma once

#include <string>

#include "core/Bytes.h"
#include "widgets/Translations.h"

class QWidget;

namespace pelvane {

class Prompter;
class TextureHistory;

inline const LaterText NoCopyQuestion = PELVANE_LATER("pelvane::KeepingHistory", "Save without keeping a copy?");

// Replaces the texture as TextureHistory::Replace does. When its old bytes
// cannot be kept, asks "Save without keeping a copy?" saying why; gives
// false, with the texture as it was, unless the user says Yes. Throws
// FailureCode when the replacement itself fails.
bool ReplaceKeepingHistory(const TextureHistory& history, const std::string& texture, const Bytes& bytes,
                           Prompter& prompter, QWidget* parent);

}  // namespace pelvane

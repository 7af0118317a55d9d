#pragma once

#include "link/RomMode.h"

namespace tov {

// What a printer's ROM mode means, in words for people ("normal mode, ready") and as a name
// for JSON ("normal-ready").
[[nodiscard]] const char* romModeWords(RomMode mode);
[[nodiscard]] const char* romModeJsonName(RomMode mode);

} // namespace tov

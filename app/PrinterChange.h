#pragma once

#include "update/Step2Progress.h"

#include <optional>
#include <string>

namespace tov {

// Whether step 2 is changing the printer in this progress state: switching it into its update
// mode, sending it the ROM data or waiting while it writes them. A printer left in the middle of
// one of these may not start again, so the program neither ends nor lets the computer sleep.
[[nodiscard]] inline bool isChangingPrinter(const std::optional<std::string>& state) {
    return state && (*state == Step2Progress::Preparation || *state == Step2Progress::RomSending ||
                     *state == Step2Progress::RomWriting);
}

} // namespace tov

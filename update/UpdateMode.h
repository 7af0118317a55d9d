#pragma once

#include <cstdint>

namespace tov {

// How the firmware of the data folder is matched to the printer; the printer check sets it.
enum class UpdateMode : std::uint8_t {
    SingleRom = 0,      // one ROM data file, for the product ID in its header
    MultiRom = 1,       // several files, chosen by the printer's version identifier
    MultiProductId = 2, // one file for a printer that shows either of two product IDs
};

} // namespace tov

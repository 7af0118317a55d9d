#pragma once

#include "link/Status.h"
#include "link/RomMode.h"
#include "sim/SimTypes.h"

#include <ios>
#include <ostream>

namespace tov {

// Readable values in test failure messages.
inline void PrintTo(Status status, std::ostream* out) {
    *out << "0x" << std::hex << toUInt(status) << std::dec;
}
inline void PrintTo(RomMode mode, std::ostream* out) {
    *out << "ROM mode " << toUInt(mode);
}
inline void PrintTo(SimStatus status, std::ostream* out) {
    *out << "SimStatus " << static_cast<int>(status);
}

} // namespace tov

/*
 * PrintTo overloads that GoogleTest finds through argument-dependent lookup, so simulator and link
 * values print readably in failure messages.
 */
#pragma once

#include "link/RomMode.h"
#include "link/Status.h"
#include "link/UsbResult.h"
#include "sim/SimTypes.h"

#include <ios>
#include <ostream>

namespace tov {

// Readable values in test failure messages.
inline void PrintTo(Status status, std::ostream* out) {
    *out << "0x" << std::hex << toUInt(status) << std::dec;
}
// The mode is printed as its number.
inline void PrintTo(RomMode mode, std::ostream* out) {
    *out << "ROM mode " << toUInt(mode);
}
inline void PrintTo(SimStatus status, std::ostream* out) {
    *out << "SimStatus " << static_cast<int>(status);
}
inline void PrintTo(UsbResult result, std::ostream* out) {
    *out << nameOf(result);
}
// int{} widens the byte fields so they print as numbers rather than as characters.
inline void PrintTo(const AlternateSettingSelection& selection, std::ostream* out) {
    *out << "interface " << int{selection.interfaceNumber} << " setting " << int{selection.alternateSetting};
}

} // namespace tov

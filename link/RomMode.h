#pragma once

#include "link/DeviceId.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tov {

// What the printer's status value (the STA field of its device ID) says to the update.
enum class RomMode : std::uint32_t {
    NormalReady = 1,     // STA exactly 0x10: normal mode, ready for the shift command
    NormalRefused = 2,   // STA exactly 0x20: not updatable
    NormalBusy = 3,      // STA exactly 0x30: normal mode, busy for a while
    Flush = 4,           // flush mode, ready for ROM data
    FlushFailed = 5,     // flush mode reporting 0x10: failure that stops the sending
    FlushError = 6,      // flush mode reporting 0x20: failure
    WritingFinished = 7, // flush mode reporting 0x40: the flash write is done
    Unusable = 8,        // any other value, or no status
};

[[nodiscard]] constexpr std::uint32_t toUInt(RomMode mode) {
    return static_cast<std::uint32_t>(mode);
}

// Flush mode (bit 0x80 of the low byte) is decided by the low byte alone, normal mode by the
// whole value.
[[nodiscard]] RomMode romModeFromStatusValue(unsigned long status);

// The mode of the printer's last device ID; Unusable without a status.
[[nodiscard]] RomMode romModeOf(const DeviceId& device);

// The mode's name, for logs: "NormalReady".
[[nodiscard]] std::string_view romModeName(RomMode mode);
// The printer's status as logs show it: the STA field and its mode, "STA 10 (NormalReady)".
[[nodiscard]] std::string printerStatusText(const DeviceId& device);

} // namespace tov

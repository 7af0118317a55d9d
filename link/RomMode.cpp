/*
 * Maps the printer's STA value to a RomMode and names modes and statuses for logs; romModeOf reads
 * the value from a DeviceId and falls back to Unusable.
 */
#include "link/RomMode.h"

namespace tov {

RomMode romModeFromStatusValue(unsigned long status) {
    const unsigned long low = status & 0xFFUL;
    // Flush bits are tested in the order 0x10, 0x20, 0x40, and only the low byte counts: 0xF0
    // gives FlushFailed, 0xC0 gives WritingFinished and 0x180 gives Flush.
    if ((low & 0x80UL) != 0) {
        if ((low & 0x10UL) != 0) {
            return RomMode::FlushFailed;
        }
        if ((low & 0x20UL) != 0) {
            return RomMode::FlushError;
        }
        if ((low & 0x40UL) != 0) {
            return RomMode::WritingFinished;
        }
        return RomMode::Flush;
    }
    // Normal mode compares the whole value, so 0x110, with low byte 0x10, is Unusable.
    switch (status) {
    case 0x10:
        return RomMode::NormalReady;
    case 0x20:
        return RomMode::NormalRefused;
    case 0x30:
        return RomMode::NormalBusy;
    default:
        return RomMode::Unusable;
    }
}

RomMode romModeOf(const DeviceId& device) {
    const std::optional<unsigned long> status = device.statusValue();
    return status ? romModeFromStatusValue(*status) : RomMode::Unusable;
}

std::string_view romModeName(RomMode mode) {
    switch (mode) {
    case RomMode::NormalReady:
        return "NormalReady";
    case RomMode::NormalRefused:
        return "NormalRefused";
    case RomMode::NormalBusy:
        return "NormalBusy";
    case RomMode::Flush:
        return "Flush";
    case RomMode::FlushFailed:
        return "FlushFailed";
    case RomMode::FlushError:
        return "FlushError";
    case RomMode::WritingFinished:
        return "WritingFinished";
    case RomMode::Unusable:
        return "Unusable";
    }
    // Reached only for a value that is none of the enumerators.
    return "Unusable";
}

std::string printerStatusText(const DeviceId& device) {
    const std::string field = device.statusText() ? "STA " + *device.statusText() : std::string("no STA");
    return field + " (" + std::string(romModeName(romModeOf(device))) + ")";
}

} // namespace tov

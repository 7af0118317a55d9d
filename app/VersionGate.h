#pragma once

#include <cstdint>
#include <string_view>

namespace tov {

class DeviceId;
class RomFile;

// The number at the start of a version text, after any white space, read in single precision
// (as "1.10" reads as 1.1); 0 when there is none.
[[nodiscard]] double leadingVersionNumber(std::string_view version);

// Whether Start stays disabled on step 2 because the ROM data does not fit the printer or is
// no newer than its firmware. Open (false) when a model or either version is missing.
// In multi-ROM mode (1) version identifiers that differ, or that are missing, close it; a
// printer already in flush mode is never held back by the version numbers.
[[nodiscard]] bool versionGate(const DeviceId* device, const RomFile* rom,
                               std::uint32_t appUpdateMode);

} // namespace tov

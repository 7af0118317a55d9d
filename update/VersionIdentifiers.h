#pragma once

namespace tov {

class DeviceId;
class RomFile;

// Whether the printer's firmware and the ROM data end in the same version identifier, ignoring
// case; false when either has none. In multi-ROM mode only such a pair may be updated.
[[nodiscard]] bool versionIdentifiersMatch(const DeviceId& device, const RomFile& rom);

} // namespace tov

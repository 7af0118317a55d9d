/*
 * Pulls a version identifier from the device version and the ROM version, then compares the two
 * without regard to case.
 */
#include "update/VersionIdentifiers.h"

#include "link/DeviceId.h"
#include "rom/IdentifierMatch.h"
#include "rom/RomFile.h"

namespace tov {

bool versionIdentifiersMatch(const DeviceId& device, const RomFile& rom) {
    const auto printer = versionIdentifier(device.version());
    const auto data = versionIdentifier(rom.version());
    // The && checks stop before either empty identifier is dereferenced, so a missing one yields
    // false.
    return printer && data && sameIdentifierIgnoringCase(*printer, *data);
}

} // namespace tov

#include "update/VersionIdentifiers.h"

#include "link/TOVDeviceModel.h"
#include "rom/IdentifierMatch.h"
#include "rom/TOVRomModel.h"

namespace tov {

bool versionIdentifiersMatch(const TOVDeviceModel& device, const TOVRomModel& rom) {
    const auto printer = TOVDeviceModel::versionIdentifierWithDeviceVersion(device.tovRomVersion());
    const auto data = TOVRomModel::versionIdentifierWithRomVersion(rom.tovRomVersion());
    return printer && data && sameIdentifierIgnoringCase(*printer, *data);
}

} // namespace tov

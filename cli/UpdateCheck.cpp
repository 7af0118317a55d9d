/*
 * Runs the checks before Start in a fixed order and stops at the first one that fails, recording
 * its status in the returned UpdateCheck. The plan it fills is the one Start later carries out.
 * heldBackReason then puts the version gate's verdict into words from that same plan.
 */
#include "cli/UpdateCheck.h"

#include "rom/RomFileCheck.h"
#include "rom/RomFileList.h"
#include "update/PrinterCheck.h"
#include "update/VersionGate.h"
#include "update/VersionIdentifiers.h"

namespace tov {

UpdateCheck checkForUpdate(UsbBackend& usb, const Clock& clock, const std::filesystem::path& dataFolder,
                           const std::optional<SystemVersion>& systemVersion) {
    UpdateCheck check;
    // A null ROM model ends the checks at once, before the system version is looked at and before
    // any USB traffic.
    check.plan.rom = romModelWithRomPath(startupRomPath(dataFolder));
    if (check.plan.rom == nullptr) {
        check.status = Status::RomDataUnfit;
        return check;
    }
    if (!isSupportedSystemVersion(systemVersion, kOldestSupportedSystem)) {
        check.status = Status::UnsupportedSystem;
        return check;
    }
    check.status = checkPrinter(check.plan, usb, clock, dataFolder);
    // Only a successful printer check asks the version gate; after any failure startHeldBack stays
    // false.
    check.startHeldBack = isSuccess(check.status) && isStartHeldBack(check.plan);
    return check;
}

std::string heldBackReason(const UpdatePlan& plan) {
    // A missing printer part, ROM model or version gives an empty text, so the sentence still
    // forms, with a gap where the version would be.
    const std::string printerVersion = plan.printer ? plan.printer->deviceId.version().value_or("") : "";
    const std::string romVersion = plan.rom ? plan.rom->version().value_or("") : "";
    // Differing identifiers are the reason only in multi-ROM mode with both parts present; every
    // other case is worded as an up-to-date printer.
    if (plan.mode == UpdateMode::MultiRom && plan.printer && plan.rom &&
        !versionIdentifiersMatch(plan.printer->deviceId, *plan.rom)) {
        return "the version identifiers of the printer's firmware " + printerVersion +
               " and of the ROM data " + romVersion + " differ";
    }
    return "the printer's firmware " + printerVersion + " is as new as the ROM data " + romVersion +
           " or newer: it is up to date";
}

} // namespace tov

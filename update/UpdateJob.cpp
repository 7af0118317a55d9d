/*
 * Builds, logs and records one update run. The constructor captures the start on the update's
 * clock and on the calendar, along with the printer's version before anything is sent. fail notes
 * which operation broke and logs it under printerName. digestRomData fills romDataSha256 from the
 * file's ROM data region. record gathers all these fields into the history entry when the run
 * ends.
 */
#include "update/UpdateJob.h"

#include "rom/RomDataDigest.h"
#include "text/Hex.h"
#include "text/Log.h"
#include "update/Alert.h"

#include <filesystem>

namespace tov {

UpdateJob::UpdateJob(UsbBackend& usb, const Clock& clock, std::shared_ptr<const RomFile> romFile,
                     DeviceId device, UpdateMode updateMode)
    : rom(std::move(romFile)), printer(std::move(device)), mode(updateMode), link(usb, clock),
      startedOnClock(clock.now()), started(std::chrono::system_clock::now()),
      versionBefore(printer.version()) {
}

Status UpdateJob::fail(Status failure, std::string operation) {
    logWarning(LogArea::Update, operation, ": ", statusText(failure), "; printer ", printerName());
    failedOperation = std::move(operation);
    return failure;
}

std::string UpdateJob::printerName() const {
    std::string name = printer.model().value_or("(no model)");
    // The product ID used to open the printer wins over the one the shift found. For example, a
    // found ID of 0x1234 and no open ID appends ", product ID " with hexNumber(0x1234, 4). With
    // neither ID, nothing is appended.
    if (const auto id = productId ? productId : foundProductId) {
        name += ", product ID " + hexNumber(*id, 4);
    }
    if (serialNumber) {
        name += ", serial number " + *serialNumber;
    }
    return name;
}

std::string UpdateJob::romFileName() const {
    return rom->path() ? std::filesystem::path(*rom->path()).filename().string() : std::string("(none)");
}

void UpdateJob::digestRomData() {
    // With no path or an unreadable file, romDataSha256 keeps its value (none at first), so the
    // record carries null.
    const auto digest = rom->path() ? romDataRegionDigest(*rom->path()) : std::nullopt;
    if (!digest) {
        logWarning(LogArea::Update, "ROM data file ", romFileName(), " could not be read for its SHA-256");
        return;
    }
    romDataSha256 = digest->sha256;
    logInfo(LogArea::Update, "ROM data file ", romFileName(), ": SHA-256 of its ", digest->bytes,
            " bytes of ROM data ", digest->sha256);
}

UpdateRecord UpdateJob::record(ProgressState finalState) const {
    UpdateRecord record;
    record.started = started;
    record.ended = std::chrono::system_clock::now();
    record.printerModel = printer.model();
    // The history keeps the product ID the shift found, not the one opened for the transfer.
    record.productId = foundProductId;
    record.serialNumber = serialNumber;
    record.versionBefore = versionBefore;
    // On a success the ROM's version is taken. On a failure before any ROM data went out, the old
    // version stays. Otherwise versionAfter stays empty, because the printer may be half written.
    if (isSuccess(status)) {
        record.versionAfter = rom->version();
    } else if (!sendingBegan) {
        record.versionAfter = versionBefore;
    }
    record.romFile = romFileName();
    record.romVersion = rom->version();
    record.romDataSha256 = romDataSha256;
    record.romDataBytes = rom->dataSize();
    record.bytesSent = bytesSent;
    record.status = status;
    record.state = std::string(progressStateText(finalState));
    record.alert = alertFor(status, isSuccess(status) ? 3 : 2, finalState).messageKey;
    record.failedOperation = failedOperation;
    record.stageSeconds = stageSeconds;
    return record;
}

} // namespace tov

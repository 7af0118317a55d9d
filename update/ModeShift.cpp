#include "update/ModeShift.h"

#include "link/Clock.h"
#include "link/RomMode.h"
#include "rom/RomFormat.h"
#include "update/ShiftCommands.h"
#include "update/UpdateJob.h"
#include "update/VersionIdentifiers.h"

namespace tov {

namespace {

// Between two looks at a busy printer; there is no limit, a printer stays busy as long as it
// has work in hand.
constexpr double kBusyPollSeconds = 0.5;
// After the shift command the printer leaves the bus and comes back in its update mode.
constexpr int kFlushModeAttempts = 36;
constexpr double kFlushModePollSeconds = 5.0;

// Opens the printer afresh, reads its device ID and closes it again.
Status readPrinterOnce(UpdateJob& job, std::uint32_t productId) {
    Status status = job.link.open(productId);
    if (isSuccess(status)) {
        status = job.link.readDeviceId(job.printer);
    }
    job.link.close();
    return status;
}

Status waitWhileBusy(UpdateJob& job, std::uint32_t productId, const Clock& clock, std::stop_token stop) {
    for (;;) {
        clock.sleepFor(kBusyPollSeconds, stop);
        // Told to give up: the printer is not asked again.
        if (stop.stop_requested()) {
            return Status::PrinterStateRefused;
        }
        if (const Status read = readPrinterOnce(job, productId); !isSuccess(read)) {
            return read;
        }
        if (romModeOf(job.printer) != RomMode::NormalBusy) {
            return Status::Success;
        }
    }
}

Status waitForFlushMode(UpdateJob& job, std::uint32_t productId, const Clock& clock, std::stop_token stop) {
    for (int attempt = 0; attempt < kFlushModeAttempts; ++attempt) {
        clock.sleepFor(kFlushModePollSeconds, stop);
        if (stop.stop_requested()) {
            break;
        }
        // The printer is a new device on the bus each time it comes back; a failed look only
        // leads to the next one.
        if (isSuccess(readPrinterOnce(job, productId)) && romModeOf(job.printer) == RomMode::Flush) {
            return Status::Success;
        }
    }
    return Status::PrinterStateRefused;
}

Status sendShiftCommand(UpdateJob& job) {
    if (job.printer.takesXmlCommand()) {
        job.sentXmlCommand = true;
        return job.link.send(xmlUpdateModeCommand());
    }
    if (const Status sent = job.link.send(kSettingsCommandBlock); !isSuccess(sent)) {
        return sent;
    }
    return job.link.send(kUpdateModeCommandBlock);
}

// The product ID under which the printer is found now; the search's status when it isn't.
Status findPrinter(UpdateJob& job, std::uint32_t& productId) {
    if (job.mode != UpdateMode::MultiProductId) {
        productId = job.rom->productId();
        return job.link.findPrinter(productId);
    }
    productId = kFirstMultiProductId;
    if (isSuccess(job.link.findPrinter(productId))) {
        return Status::Success;
    }
    productId = kSecondMultiProductId;
    return job.link.findPrinter(productId);
}

// Opens the printer and reads it; leaves the link open on success.
Status openAndRead(UpdateJob& job, std::uint32_t productId) {
    Status status = job.link.open(productId);
    if (isSuccess(status)) {
        status = job.link.readDeviceId(job.printer);
    }
    if (!isSuccess(status)) {
        job.link.close();
    }
    return status;
}

Status shift(UpdateJob& job, const Clock& clock, std::stop_token stop) {
    std::uint32_t productId = 0;
    if (const Status found = findPrinter(job, productId); !isSuccess(found)) {
        return found;
    }
    if (const Status read = openAndRead(job, productId); !isSuccess(read)) {
        return read;
    }
    if (job.mode == UpdateMode::MultiRom && !versionIdentifiersMatch(job.printer, *job.rom)) {
        return Status::PrinterStateRefused;
    }
    if (romModeOf(job.printer) == RomMode::NormalBusy) {
        job.link.close();
        if (const Status waited = waitWhileBusy(job, productId, clock, stop); !isSuccess(waited)) {
            return waited;
        }
        if (const Status read = openAndRead(job, productId); !isSuccess(read)) {
            return read;
        }
    }

    const RomMode romMode = romModeOf(job.printer);
    job.romModeAtShift = romMode;
    if (romMode == RomMode::NormalReady) {
        const Status sent = sendShiftCommand(job);
        job.link.close();
        if (!isSuccess(sent)) {
            return sent;
        }
        return waitForFlushMode(job, transferProductId(job), clock, stop);
    }
    return romMode == RomMode::Flush ? Status::Success : Status::PrinterStateRefused;
}

} // namespace

Status shiftIntoFlushMode(UpdateJob& job, const Clock& clock, std::stop_token stop) {
    const Status status = shift(job, clock, stop);
    job.link.close();
    return status;
}

std::uint32_t transferProductId(const UpdateJob& job) {
    return job.mode == UpdateMode::MultiProductId ? kFirstMultiProductId : job.rom->productId();
}

} // namespace tov

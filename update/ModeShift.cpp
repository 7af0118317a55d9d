/*
 * Brings the printer into its update mode on the worker. shift finds, opens and reads the printer,
 * and in multi-ROM mode checks that its firmware fits the ROM data. It waits out a busy printer,
 * then either sends the shift command and waits for the printer to reappear in update mode, or
 * accepts a printer already there. Each failure goes through job.fail with a text naming the step.
 * The polling helpers open and close the link for every look, since the printer may leave the bus
 * between looks.
 */
#include "update/ModeShift.h"

#include "link/Clock.h"
#include "link/RomMode.h"
#include "rom/RomFormat.h"
#include "text/Hex.h"
#include "text/Log.h"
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
// 36 looks 5 s apart give the printer about 3 minutes to come back.
constexpr double kFlushModePollSeconds = 5.0;

// Opens the printer afresh, reads its device ID and closes it again.
Status readPrinterOnce(UpdateJob& job, std::uint32_t productId) {
    // Closed even when the open fails, so each look starts from a closed link.
    Status status = job.link.open(productId);
    if (isSuccess(status)) {
        status = job.link.readDeviceId(job.printer);
    }
    job.link.close();
    return status;
}

Status waitWhileBusy(UpdateJob& job, std::uint32_t productId, const Clock& clock, std::stop_token stop) {
    logInfo(LogArea::Update, "printer busy: waiting until it is ready");
    const double since = clock.now();
    for (;;) {
        // Sleeps first: the first look comes 0.5 s after the printer was found busy, and a stop
        // cuts the sleep short.
        clock.sleepFor(kBusyPollSeconds, stop);
        // Told to give up: the printer is not asked again.
        if (stop.stop_requested()) {
            return job.fail(Status::PrinterStateRefused, "waiting while the printer is busy: stopped");
        }
        if (const Status read = readPrinterOnce(job, productId); !isSuccess(read)) {
            return job.fail(read, "reading the status of the busy printer under product ID " +
                                      hexNumber(productId, 4));
        }
        logDebug(LogArea::Update, "status poll while busy: ", printerStatusText(job.printer));
        // Any mode but busy ends the wait; shift reopens the printer and judges that mode itself.
        if (romModeOf(job.printer) != RomMode::NormalBusy) {
            logInfo(LogArea::Update, "printer no longer busy after ", secondsText(clock.now() - since));
            return Status::Success;
        }
    }
}

Status waitForFlushMode(UpdateJob& job, std::uint32_t productId, const Clock& clock, std::stop_token stop) {
    const double sentAt = clock.now();
    bool seenGone = false;
    for (int attempt = 0; attempt < kFlushModeAttempts; ++attempt) {
        // The first look comes 5 s after the shift command, once the printer has had time to leave
        // the bus.
        clock.sleepFor(kFlushModePollSeconds, stop);
        if (stop.stop_requested()) {
            // A stop falls through to the failure below.
            break;
        }
        // The printer is a new device on the bus each time it comes back; a failed look only
        // leads to the next one.
        const Status read = readPrinterOnce(job, productId);
        const double after = clock.now() - sentAt;
        if (!isSuccess(read)) {
            logDebug(LogArea::Update, "look ", attempt + 1, " of ", kFlushModeAttempts, " for product ID ",
                     hexNumber(productId, 4), ": ", statusText(read));
            // Only the first failed look is logged at info level; all of them go to debug.
            if (!seenGone) {
                seenGone = true;
                logInfo(LogArea::Update, "printer gone from the bus ", secondsText(after),
                        " after the shift command");
            }
            continue;
        }
        logDebug(LogArea::Update, "look ", attempt + 1, " of ", kFlushModeAttempts, " for product ID ",
                 hexNumber(productId, 4), ": ", printerStatusText(job.printer));
        // A printer that answers in any other mode, such as normal mode, is looked at again until
        // the attempts run out.
        if (romModeOf(job.printer) == RomMode::Flush) {
            logInfo(LogArea::Update, "printer back in its update mode under product ID ",
                    hexNumber(productId, 4), ", ", secondsText(after), " after the shift command");
            return Status::Success;
        }
    }
    return job.fail(Status::PrinterStateRefused,
                    "waiting for the printer to come back in its update mode under product ID " +
                        hexNumber(productId, 4) + " (" + std::to_string(kFlushModeAttempts) + " looks, " +
                        secondsText(clock.now() - sentAt) + ")");
}

Status sendShiftCommand(UpdateJob& job) {
    if (job.printer.takesXmlCommand()) {
        // Set before the send, so the outcome shows the XML command as tried even when sending it
        // failed.
        job.sentXmlCommand = true;
        if (const Status sent = job.link.send(xmlUpdateModeCommand()); !isSuccess(sent)) {
            return job.fail(sent, "sending the shift command (the XML vendor command)");
        }
        logInfo(LogArea::Update, "shift command sent: the XML vendor command");
        return Status::Success;
    }
    // The update-mode block goes out only after the settings block was sent.
    if (const Status sent = job.link.send(kSettingsCommandBlock); !isSuccess(sent)) {
        return job.fail(sent, "sending the shift command (the settings block)");
    }
    if (const Status sent = job.link.send(kUpdateModeCommandBlock); !isSuccess(sent)) {
        return job.fail(sent, "sending the shift command (the update-mode block)");
    }
    logInfo(LogArea::Update, "shift command sent: the settings and update-mode blocks");
    return Status::Success;
}

// The product ID under which the printer is found now; the search's status when it isn't.
Status findPrinter(UpdateJob& job, std::uint32_t& productId) {
    // Outside multi-product-ID mode the ROM data's product ID is the only one tried.
    if (job.mode != UpdateMode::MultiProductId) {
        productId = job.rom->productId();
        return job.link.findPrinter(productId);
    }
    productId = kFirstMultiProductId;
    if (isSuccess(job.link.findPrinter(productId))) {
        return Status::Success;
    }
    // If both searches fail, productId is left at the second ID and the second search's status is
    // returned.
    productId = kSecondMultiProductId;
    return job.link.findPrinter(productId);
}

// Opens the printer and reads it; leaves the link open on success.
Status openAndRead(UpdateJob& job, std::uint32_t productId) {
    Status status = job.link.open(productId);
    // operation follows the step reached, so the failure text names either the open or the read.
    const char* operation = "opening the printer under product ID ";
    if (isSuccess(status)) {
        operation = "reading the device ID of the printer under product ID ";
        status = job.link.readDeviceId(job.printer);
    }
    if (!isSuccess(status)) {
        // Closed on failure only; on success the caller goes on using the open link.
        job.link.close();
        return job.fail(status, operation + hexNumber(productId, 4));
    }
    return status;
}

Status shift(UpdateJob& job, const Clock& clock, std::stop_token stop) {
    std::uint32_t productId = 0;
    if (const Status found = findPrinter(job, productId); !isSuccess(found)) {
        // In multi-product-ID mode productId holds only the last ID tried, so the text names both.
        return job.fail(found, job.mode == UpdateMode::MultiProductId
                                   ? "looking for the printer under product ID " +
                                         hexNumber(kFirstMultiProductId, 4) + " or " +
                                         hexNumber(kSecondMultiProductId, 4)
                                   : "looking for the printer under product ID " + hexNumber(productId, 4));
    }
    // The ID the printer was found under, which in multi-product-ID mode may be the second ID,
    // while transferProductId always gives the first.
    job.foundProductId = productId;
    if (const Status read = openAndRead(job, productId); !isSuccess(read)) {
        return read;
    }
    job.serialNumber = job.link.readSerialNumber();
    logInfo(LogArea::Update, "printer opened: ", job.printerName(), ", firmware ",
            job.printer.version().value_or("?"), ", ", printerStatusText(job.printer));
    // Checked before any command reaches the printer, so a mismatch leaves the printer as it was.
    if (job.mode == UpdateMode::MultiRom && !versionIdentifiersMatch(job.printer, *job.rom)) {
        return job.fail(Status::PrinterStateRefused,
                        "matching the printer's firmware " + job.printer.version().value_or("?") +
                            " with the ROM data's " + job.rom->version().value_or("?"));
    }
    if (romModeOf(job.printer) == RomMode::NormalBusy) {
        // Closed first because waitWhileBusy opens and closes the printer for each look; it is
        // opened and read again afterwards.
        job.link.close();
        if (const Status waited = waitWhileBusy(job, productId, clock, stop); !isSuccess(waited)) {
            return waited;
        }
        if (const Status read = openAndRead(job, productId); !isSuccess(read)) {
            return read;
        }
    }

    // Read after any busy wait, so this is the mode the printer is in now.
    const RomMode romMode = romModeOf(job.printer);
    job.romModeAtShift = romMode;
    if (romMode == RomMode::NormalReady) {
        const Status sent = sendShiftCommand(job);
        // Closed whether or not the command went out, before the printer is looked for again.
        job.link.close();
        if (!isSuccess(sent)) {
            return sent;
        }
        // Looks under the transfer ID, which may differ from the ID the printer was found under.
        return waitForFlushMode(job, transferProductId(job), clock, stop);
    }
    if (romMode == RomMode::Flush) {
        // Returns with the link still open; shiftIntoFlushMode closes it.
        logInfo(LogArea::Update, "printer in its update mode already: no shift command");
        return Status::Success;
    }
    // Any other mode, such as WritingFinished or FlushError, is refused.
    return job.fail(Status::PrinterStateRefused,
                    "checking the printer's status before the shift: " + printerStatusText(job.printer));
}

} // namespace

Status shiftIntoFlushMode(UpdateJob& job, const Clock& clock, std::stop_token stop) {
    const Status status = shift(job, clock, stop);
    // Closes on every path, including the returns that leave the link open.
    job.link.close();
    return status;
}

std::uint32_t transferProductId(const UpdateJob& job) {
    return job.mode == UpdateMode::MultiProductId ? kFirstMultiProductId : job.rom->productId();
}

} // namespace tov

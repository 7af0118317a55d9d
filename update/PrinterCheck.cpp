/*
 * Serves step 1 of the wizard. checkPrinter decides the update mode from the data folder and reads
 * the printer through readPrinter. For a multi-ROM folder it then swaps the plan's ROM data file
 * for the one that fits the printer's firmware. readPrinter uses a link of its own, opened only
 * for the device-ID read, and judges from the ROM mode whether the printer may be updated. The
 * plan is written even on some failures, so a caller must check the returned status and not just
 * plan.printer.
 */
#include "update/PrinterCheck.h"

#include "link/PrinterLink.h"
#include "link/RomMode.h"
#include "rom/RomFileCheck.h"
#include "rom/RomFileList.h"
#include "rom/RomFormat.h"
#include "rom/RomSelection.h"
#include "text/Hex.h"
#include "text/Log.h"
#include "text/Utf8.h"

namespace tov {

namespace {

// The product ID under which the printer is found; the search's status when it isn't.
Status findPrinter(PrinterLink& link, const RomFile& rom, bool multiProductId, std::uint32_t& productId) {
    // The same search order as the update's: the ROM data's product ID alone, or the first multi
    // ID and then the second, leaving productId at the last one tried.
    if (!multiProductId) {
        productId = rom.productId();
        return link.findPrinter(productId);
    }
    productId = kFirstMultiProductId;
    if (isSuccess(link.findPrinter(productId))) {
        return Status::Success;
    }
    productId = kSecondMultiProductId;
    return link.findPrinter(productId);
}

// The checked file of a multi-ROM folder whose version identifier fits the printer's firmware.
std::shared_ptr<const RomFile> romFileFor(const DeviceId& printer, const std::filesystem::path& dataFolder) {
    const auto identifier = versionIdentifier(printer.version());
    // A firmware version without an identifier gives no file.
    if (!identifier) {
        return nullptr;
    }
    return romModelWithRomPath(romPathForIdentifier(dataFolder, *identifier));
}

std::string fileName(const RomFile& rom) {
    // A ROM data file without a path shows as (none).
    return rom.path() ? std::filesystem::path(*rom.path()).filename().string() : std::string("(none)");
}

void logRomFile(const char* what, const RomFile& rom) {
    logInfo(LogArea::Update, what, fileName(rom), ", version ", rom.version().value_or("?"), ", product ID ",
            hexNumber(rom.productId(), 4), ", ", rom.dataSize(), " bytes of ROM data");
}

// The packaging that the data folder's files form, for the log.
void logPackaging(const std::filesystem::path& dataFolder) {
    // Skips scanning the folder when the line would not be logged; if the folder's files can't be
    // listed, nothing is logged.
    if (!isLogged(LogArea::Update, LogLevel::Info)) {
        return;
    }
    const auto paths = romFilePaths(dataFolder);
    if (!paths) {
        return;
    }
    logInfo(LogArea::Update, "data folder ", dataFolder.string(), ": ", paths->size(), " ROM data files, ",
            packagingName(packagingOfRomFiles(*paths)), " packaging");
}

} // namespace

PrinterReading readPrinter(UsbBackend& usb, const Clock& clock, const RomFile* rom, bool multiProductId) {
    // Each failure logs a warning and returns no printer.
    const auto failed = [](Status status, const std::string& operation) {
        logWarning(LogArea::Update, "printer check: ", operation, ": ", statusText(status));
        return PrinterReading{status, std::nullopt};
    };
    if (rom == nullptr) {
        // Checked before any USB traffic.
        return failed(Status::RomDataUnfit, "no valid ROM data file");
    }
    PrinterLink link(usb, clock);
    std::uint32_t productId = 0;
    if (const Status found = findPrinter(link, *rom, multiProductId, productId); !isSuccess(found)) {
        return failed(found, multiProductId
                                 ? "looking for the printer under product ID " +
                                       hexNumber(kFirstMultiProductId, 4) + " or " +
                                       hexNumber(kSecondMultiProductId, 4)
                                 : "looking for the printer under product ID " + hexNumber(productId, 4));
    }
    if (const Status opened = link.open(productId); !isSuccess(opened)) {
        return failed(opened, "opening the printer under product ID " + hexNumber(productId, 4));
    }
    FoundPrinter printer;
    const Status read = link.readDeviceId(printer.deviceId);
    // Closed right after the read, whatever its result.
    link.close();
    if (!isSuccess(read)) {
        return failed(read,
                      "reading the device ID of the printer under product ID " + hexNumber(productId, 4));
    }
    const DeviceId& found = printer.deviceId;
    logInfo(LogArea::Update, "printer found: ", found.model().value_or("(no model)"), ", product ID ",
            hexNumber(productId, 4), ", firmware ", found.version().value_or("?"), ", ",
            printerStatusText(found));
    // The update mode is where the update goes anyway; normal mode is taken ready or busy.
    const RomMode romMode = romModeOf(printer.deviceId);
    if (romMode != RomMode::Flush) {
        // Set for every mode but Flush, before the mode is judged; a refused mode returns no
        // printer anyway.
        printer.inNormalMode = true;
        if (romMode != RomMode::NormalReady && romMode != RomMode::NormalBusy) {
            return failed(Status::PrinterStateRefused,
                          "the printer's status allows no update, " + printerStatusText(found));
        }
    }
    return {Status::Success, std::move(printer)};
}

Status checkPrinter(UpdatePlan& plan, UsbBackend& usb, const Clock& clock,
                    const std::filesystem::path& dataFolder) {
    logPackaging(dataFolder);
    // In multi-product-ID mode the plan's ROM data file is kept; no file is chosen by firmware.
    if (isMultiProductIDPrinter(dataFolder)) {
        // Set before the printer is looked at.
        plan.mode = UpdateMode::MultiProductId;
        PrinterReading reading = readPrinter(usb, clock, plan.rom.get(), true);
        // Assigned on failure too, which clears a printer left from an earlier check.
        plan.printer = std::move(reading.printer);
        if (isSuccess(reading.status)) {
            // plan.rom is non-null here, since readPrinter succeeds only with a file.
            logRomFile("ROM data file chosen: ", *plan.rom);
        }
        return reading.status;
    }
    PrinterReading reading = readPrinter(usb, clock, plan.rom.get(), false);
    plan.printer = std::move(reading.printer);
    // On this path the plan's mode is left as it was before this check.
    if (!plan.printer) {
        return reading.status;
    }
    // The mode is set only once a printer has been read.
    if (isMultiRomData(dataFolder)) {
        plan.mode = UpdateMode::MultiRom;
        auto rom = romFileFor(plan.printer->deviceId, dataFolder);
        if (rom == nullptr) {
            logWarning(LogArea::Update, "printer check: no valid ROM data file for the printer's firmware ",
                       plan.printer->deviceId.version().value_or("?"), ": ",
                       statusText(Status::RomDataUnfit));
            // The printer and the mode stay as they are now; the file in use too.
            return Status::RomDataUnfit;
        }
        // Replaces the file that was used to find the printer.
        plan.rom = std::move(rom);
    }
    // plan.rom is non-null here: readPrinter succeeded only with a file, and the multi-ROM branch
    // put a non-null one in.
    logRomFile("ROM data file chosen: ", *plan.rom);
    return Status::Success;
}

} // namespace tov

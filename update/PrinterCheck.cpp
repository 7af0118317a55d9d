#include "update/PrinterCheck.h"

#include "link/PrinterLink.h"
#include "link/RomMode.h"
#include "rom/RomFileCheck.h"
#include "rom/RomFileList.h"
#include "rom/RomFormat.h"
#include "rom/RomSelection.h"
#include "text/Utf8.h"

namespace tov {

namespace {

// The product ID under which the printer is found; the search's status when it isn't.
Status findPrinter(PrinterLink& link, const RomFile& rom, bool multiProductId, std::uint32_t& productId) {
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
    if (!identifier) {
        return nullptr;
    }
    return romModelWithRomPath(romPathForIdentifier(dataFolder, *identifier));
}

} // namespace

PrinterReading readPrinter(UsbBackend& usb, const Clock& clock, const RomFile* rom, bool multiProductId) {
    if (rom == nullptr) {
        return {Status::RomDataUnfit, std::nullopt};
    }
    PrinterLink link(usb, clock);
    std::uint32_t productId = 0;
    if (const Status found = findPrinter(link, *rom, multiProductId, productId); !isSuccess(found)) {
        return {found, std::nullopt};
    }
    if (const Status opened = link.open(productId); !isSuccess(opened)) {
        return {opened, std::nullopt};
    }
    FoundPrinter printer;
    const Status read = link.readDeviceId(printer.deviceId);
    link.close();
    if (!isSuccess(read)) {
        return {read, std::nullopt};
    }
    // The update mode is where the update goes anyway; normal mode is taken ready or busy.
    const RomMode romMode = romModeOf(printer.deviceId);
    if (romMode != RomMode::Flush) {
        printer.inNormalMode = true;
        if (romMode != RomMode::NormalReady && romMode != RomMode::NormalBusy) {
            return {Status::PrinterStateRefused, std::nullopt};
        }
    }
    return {Status::Success, std::move(printer)};
}

Status checkPrinter(UpdatePlan& plan, UsbBackend& usb, const Clock& clock,
                    const std::filesystem::path& dataFolder) {
    if (isMultiProductIDPrinter(dataFolder)) {
        // Set before the printer is looked at.
        plan.mode = UpdateMode::MultiProductId;
        PrinterReading reading = readPrinter(usb, clock, plan.rom.get(), true);
        plan.printer = std::move(reading.printer);
        return reading.status;
    }
    PrinterReading reading = readPrinter(usb, clock, plan.rom.get(), false);
    plan.printer = std::move(reading.printer);
    if (!plan.printer) {
        return reading.status;
    }
    if (isMultiRomData(dataFolder)) {
        plan.mode = UpdateMode::MultiRom;
        auto rom = romFileFor(plan.printer->deviceId, dataFolder);
        if (rom == nullptr) {
            // The printer and the mode stay as they are now; the file in use too.
            return Status::RomDataUnfit;
        }
        plan.rom = std::move(rom);
    }
    return Status::Success;
}

} // namespace tov

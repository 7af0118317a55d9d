#include "cli/PrinterSurvey.h"

#include "cli/OneDeviceUsb.h"
#include "link/PrinterLink.h"

namespace tov {

namespace {

constexpr std::uint8_t kPrinterClass = 7;

// Why the printer could not be read, found before the link is tried, so that a printer that
// another program holds is reported at once instead of after the link's waits for it.
PrinterAccess probe(UsbBackend& usb, const UsbDevice& device) {
    std::unique_ptr<UsbDeviceHandle> handle;
    const UsbResult opened = usb.open(device, handle);
    if (opened == UsbResult::AccessDenied) {
        return PrinterAccess::NoAccess;
    }
    if (opened != UsbResult::Ok) {
        return PrinterAccess::Unreadable;
    }
    if (!device.activeConfiguration) {
        return PrinterAccess::Read; // the link says what it makes of that
    }
    for (const UsbInterfaceSetting& setting : device.activeConfiguration->settings) {
        if (setting.interfaceClass != kPrinterClass) {
            continue;
        }
        // The kernel's printer driver is no other program: the link takes the interface from it.
        bool bound = false;
        if (handle->kernelDriverActive(setting.interfaceNumber, bound) != UsbResult::Ok || bound) {
            continue;
        }
        if (handle->claimInterface(setting.interfaceNumber) == UsbResult::Busy) {
            return PrinterAccess::HeldByOtherProgram;
        }
    }
    return PrinterAccess::Read; // closing the handle lets go of what it claimed
}

SurveyedPrinter survey(UsbBackend& usb, const Clock& clock, const UsbDevice& device, std::uint16_t vendorId) {
    SurveyedPrinter printer{device.busNumber, device.address, device.productId, probe(usb, device),
                            std::nullopt};
    if (printer.access != PrinterAccess::Read) {
        return printer;
    }
    OneDeviceUsb only(usb, device.busNumber, device.address);
    PrinterLink link(only, clock, vendorId);
    DeviceId deviceId;
    if (!isSuccess(link.open(device.productId)) || !isSuccess(link.readDeviceId(deviceId))) {
        printer.access = PrinterAccess::Unreadable;
        return printer;
    }
    printer.deviceId = std::move(deviceId);
    return printer;
}

} // namespace

PrinterSurvey surveyPrinters(UsbBackend& usb, const Clock& clock, std::uint16_t vendorId) {
    PrinterSurvey result;
    std::vector<UsbDevice> devices;
    if (usb.listDevices(devices) != UsbResult::Ok) {
        return result;
    }
    result.listed = true;
    for (const UsbDevice& device : devices) {
        if (device.vendorId == vendorId) {
            result.printers.push_back(survey(usb, clock, device, vendorId));
        }
    }
    return result;
}

} // namespace tov

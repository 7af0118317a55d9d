// A printer's configuration descriptor, on the program's own path to it: a virtual printer gives
// the input as its configuration descriptor to the real libusb through umockdev (run under
// tests/libusb/run-with-umockdev); libusb parses it (libusb_get_active_config_descriptor), the
// libusb backend walks what libusb made of it, and the printer link chooses the printer
// interface, its setting and its pipes, reads the device ID and moves a byte each way.
#include "FuzzTarget.h"
#include "link/PrinterLink.h"
#include "link/libusb/LibusbBackend.h"
#include "sim/VirtualUsbBus.h"
#include "sim/umockdev/UmockdevUsbBus.h"

#include <array>
#include <memory>
#include <vector>

namespace {

using tov::Status;

constexpr std::uint16_t kProductId = 0x1101;
constexpr std::uint8_t kClassInterfaceIn = 0xA1;

// The printer behind the descriptor, for claims and settings: interfaces 0 and 1, each with
// settings 0 and 1, as many as the link may choose from.
tov::PrinterDescription printerDescription() {
    tov::PrinterDescription description = tov::PrinterDescription::standard(kProductId);
    const tov::AlternateSettingDescription first = description.configuration.interfaces[0].alternateSettings[0];
    tov::AlternateSettingDescription second = first;
    second.alternateSetting = 1;
    description.configuration.interfaces = {{.number = 0, .alternateSettings = {first, second}},
                                            {.number = 1, .alternateSettings = {first, second}}};
    return description;
}

struct UsbStack {
    UsbStack() { FUZZ_CHECK(tov::UmockdevUsbBus::inMockEnvironment()); }

    tov::ScaledClock clock{1000.0};
    tov::VirtualUsbBus bus{clock};
    tov::UmockdevUsbBus testbed{bus};
    tov::LibusbBackend usb;
    const tov::PrinterDescription description = printerDescription();
};

// The interface and setting that GET_DEVICE_ID named: those the link opened.
void checkOpenedSetting(tov::VirtualPrinter& printer, tov::UsbBackend& usb) {
    const std::vector<tov::SetupPacket> requests = printer.controlRequests();
    if (requests.empty() || requests.back().bmRequestType != kClassInterfaceIn) {
        return;
    }
    const auto interfaceNumber = static_cast<std::uint8_t>(requests.back().wIndex >> 8U);
    const auto alternateSetting = static_cast<std::uint8_t>(requests.back().wIndex & 0xFFU);
    FUZZ_CHECK(interfaceNumber <= 1 && alternateSetting <= 1);
    std::vector<tov::UsbDevice> devices;
    FUZZ_CHECK(usb.listDevices(devices) == tov::UsbResult::Ok && devices.size() == 1);
    const auto& configuration = devices.front().activeConfiguration;
    FUZZ_CHECK(configuration && configuration->findSetting(interfaceNumber, alternateSetting) != nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static UsbStack stack;
    const std::shared_ptr<tov::VirtualPrinter> printer = stack.bus.attach(stack.description);
    printer->setConfigurationDescriptorBytes({data, data + size});
    stack.testbed.sync();
    {
        tov::PrinterLink link(stack.usb, stack.clock);
        const Status found = link.findPrinter(kProductId);
        FUZZ_CHECK(found == Status::Success || found == Status::PrinterNotFound);
        const Status opened = link.open(kProductId);
        FUZZ_CHECK(opened == Status::Success || opened == Status::PrinterNotFound ||
                   opened == Status::DeviceIdUnreadable);
        FUZZ_CHECK(link.isOpen() == (opened == Status::Success));
        if (link.isOpen()) {
            (void)link.readDeviceIdText();
            checkOpenedSetting(*printer, stack.usb);
            const std::array<std::uint8_t, 1> out{0x1B};
            (void)link.send(out);
            // An answer waits on the bulk-in pipe: without one a read would last its whole time-out.
            printer->queueBulkIn({'O', 'K'});
            std::array<std::uint8_t, 64> in{};
            std::size_t received = 0;
            (void)link.receive(in, received);
            FUZZ_CHECK(received <= in.size());
        }
    }
    FUZZ_CHECK(printer->claimedInterfaces().empty());
    stack.bus.detach(printer);
    stack.testbed.sync();
    return 0;
}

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

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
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

// The configuration as the backend lists it; none when the printer isn't listed or its
// configuration can't be read.
std::optional<tov::UsbConfiguration> listedConfiguration(tov::UsbBackend& usb) {
    std::vector<tov::UsbDevice> devices;
    FUZZ_CHECK(usb.listDevices(devices) == tov::UsbResult::Ok && devices.size() <= 1);
    return devices.empty() ? std::nullopt : devices.front().activeConfiguration;
}

// The link opened an interface that has a bidirectional printer setting, in a setting that the
// configuration has: those that GET_DEVICE_ID named.
void checkOpenedSetting(const tov::VirtualPrinter& printer, const std::optional<tov::UsbConfiguration>& listed) {
    const std::vector<tov::SetupPacket> requests = printer.controlRequests();
    FUZZ_CHECK(!requests.empty() && requests.back().bmRequestType == kClassInterfaceIn);
    const auto interfaceNumber = static_cast<std::uint8_t>(requests.back().wIndex >> 8U);
    const auto alternateSetting = static_cast<std::uint8_t>(requests.back().wIndex & 0xFFU);
    FUZZ_CHECK(interfaceNumber <= 1 && alternateSetting <= 1);
    FUZZ_CHECK(listed && listed->findSetting(interfaceNumber, alternateSetting) != nullptr);
    FUZZ_CHECK(std::ranges::any_of(listed->settings, [&](const tov::UsbInterfaceSetting& setting) {
        return setting.interfaceNumber == interfaceNumber && setting.interfaceClass == 7 &&
               setting.interfaceSubClass == 1 && setting.interfaceProtocol == 2;
    }));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static UsbStack stack;
    const std::shared_ptr<tov::VirtualPrinter> printer = stack.bus.attach(stack.description);
    printer->setConfigurationDescriptorBytes({data, data + size});
    stack.testbed.sync();
    const std::optional<tov::UsbConfiguration> listed = listedConfiguration(stack.usb);
    std::vector<std::uint8_t> claimedByLink;
    {
        tov::PrinterLink link(stack.usb, stack.clock);
        const Status opened = link.open(kProductId);
        FUZZ_CHECK(opened == Status::Success || opened == Status::PrinterNotFound ||
                   opened == Status::DeviceIdUnreadable);
        FUZZ_CHECK(link.isOpen() == (opened == Status::Success));
        claimedByLink = printer->claimedInterfaces();
        FUZZ_CHECK(link.isOpen() || claimedByLink.empty());
        if (link.isOpen()) {
            FUZZ_CHECK(link.readDeviceIdText().has_value());
            checkOpenedSetting(*printer, listed);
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
    // The link gives back what it claimed. A bulk transfer also claims the interface that the
    // printer's own description puts its endpoint in, as the kernel does; such a claim belongs to
    // the open device file, not to the link (and this printer's description need not match the
    // descriptor it serves).
    const std::vector<std::uint8_t> claimedAfterClose = printer->claimedInterfaces();
    FUZZ_CHECK(std::ranges::none_of(claimedByLink, [&](std::uint8_t number) {
        return std::ranges::find(claimedAfterClose, number) != claimedAfterClose.end();
    }));
    stack.bus.detach(printer);
    stack.testbed.sync();
    return 0;
}

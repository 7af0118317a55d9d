#pragma once

#include "link/UsbBackend.h"
#include "sim/VirtualUsbBus.h"

#include <cstddef>
#include <memory>

namespace tov {

// Failures of the USB stack itself that a test can switch on, mapped to what libusb would answer.
enum class VirtualUsbFault : std::uint8_t {
    ListDevices,       // nothing can be listed
    OpenDevice,        // a listed printer can't be opened
    ReadConfiguration, // the listing can't read the printers' active configuration
    ClaimInterface,    // claims fail (not as Busy: the stack fails)
    BulkTransfer,      // bulk transfers fail before they reach a printer
};

// The printers of a virtual bus, served in-process. Each handle is a client of its printer: its
// claims, kernel driver detaches, alternate settings and transfers go to the printer, with the
// time-outs they were given; a printer that left the bus answers NoDevice. The listing shows
// a printer's description (a raw configuration descriptor set on the printer is for transports
// that carry bytes). Handles may outlive the backend. Any thread may use it.
class VirtualUsbBackend final : public UsbBackend {
public:
    explicit VirtualUsbBackend(VirtualUsbBus& bus);
    ~VirtualUsbBackend() override;

    [[nodiscard]] UsbResult listDevices(std::vector<UsbDevice>& devices) override;
    [[nodiscard]] UsbResult open(const UsbDevice& device, std::unique_ptr<UsbDeviceHandle>& handle) override;

    void setFault(VirtualUsbFault fault, bool failing);
    // Handles open now, so that tests see that nothing is left open.
    [[nodiscard]] std::size_t openHandleCount() const;

    // Faults and the count of open handles, shared with the handles.
    class State;

private:
    class Handle;

    VirtualUsbBus& bus_;
    std::shared_ptr<State> state_;
};

} // namespace tov

#pragma once

#include "link/UsbDescriptors.h"
#include "link/UsbDeviceHandle.h"
#include "link/UsbResult.h"

#include <memory>
#include <vector>

namespace tov {

// The USB stack as the printer link sees it: the attached devices with their descriptors, and
// opening one. Two implementations: libusb (link/libusb) and the virtual printers (sim/).
// Handles may outlive the listing they came from.
class UsbBackend {
public:
    UsbBackend() = default;
    UsbBackend(const UsbBackend&) = delete;
    UsbBackend& operator=(const UsbBackend&) = delete;
    virtual ~UsbBackend() = default;

    // Every attached device, in the stack's order. A failure means that nothing could be listed.
    [[nodiscard]] virtual UsbResult listDevices(std::vector<UsbDevice>& devices) = 0;
    // Opens a device that this backend listed.
    [[nodiscard]] virtual UsbResult open(const UsbDevice& device,
                                         std::unique_ptr<UsbDeviceHandle>& handle) = 0;
};

} // namespace tov

#pragma once

#include "link/UsbBackend.h"

namespace tov {

// The USB stack through libusb-1.0. Each listing is made on a libusb context of its own, so
// that it shows the devices attached at that moment; the devices listed and the handles opened
// from them keep their context. Any thread may list and open; one thread at a time uses a handle.
class LibusbBackend final : public UsbBackend {
public:
    [[nodiscard]] UsbResult listDevices(std::vector<UsbDevice>& devices) override;
    [[nodiscard]] UsbResult open(const UsbDevice& device, std::unique_ptr<UsbDeviceHandle>& handle) override;
};

} // namespace tov

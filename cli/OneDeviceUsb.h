#pragma once

#include "link/UsbBackend.h"

#include <cstdint>

namespace tov {

// A view of the USB stack that lists only the device at one bus and address, so that a printer
// link opens exactly that printer even when others of its product ID are attached.
class OneDeviceUsb final : public UsbBackend {
public:
    OneDeviceUsb(UsbBackend& usb, std::uint8_t busNumber, std::uint8_t address)
        : usb_(usb), busNumber_(busNumber), address_(address) {}

    [[nodiscard]] UsbResult listDevices(std::vector<UsbDevice>& devices) override;
    [[nodiscard]] UsbResult open(const UsbDevice& device, std::unique_ptr<UsbDeviceHandle>& handle) override;

private:
    UsbBackend& usb_;
    std::uint8_t busNumber_;
    std::uint8_t address_;
};

} // namespace tov

#pragma once

#include <cstdint>
#include <string>

namespace tov {

// Where a USB device sits on the emulated machine: its port on the root hub of a bus and the
// device address the bus gave it.
struct UsbDevicePlace {
    std::uint8_t busNumber = 1;
    std::uint8_t port = 1;
    std::uint8_t deviceNumber = 2;

    // Kernel name of the device ("1-2") and of one of its interfaces ("1-2:1.0").
    [[nodiscard]] std::string deviceName() const;
    [[nodiscard]] std::string interfaceName(std::uint8_t configurationValue,
                                            std::uint8_t interfaceNumber) const;
    // Path of the device under /sys, and of one of its interfaces.
    [[nodiscard]] std::string sysfsPath() const;
    [[nodiscard]] std::string interfaceSysfsPath(std::uint8_t configurationValue,
                                                 std::uint8_t interfaceNumber) const;
    // The usbfs node, /dev/bus/usb/BBB/DDD.
    [[nodiscard]] std::string deviceNode() const;
};

} // namespace tov

/*
 * Forwards to the wrapped backend; a listing keeps only devices at the set bus and address and
 * returns the backend's result even when none remains.
 */
#include "cli/OneDeviceUsb.h"

#include <vector>

namespace tov {

UsbResult OneDeviceUsb::listDevices(std::vector<UsbDevice>& devices) {
    const UsbResult listed = usb_.listDevices(devices);
    std::erase_if(devices, [this](const UsbDevice& device) {
        return device.busNumber != busNumber_ || device.address != address_;
    });
    return listed;
}

UsbResult OneDeviceUsb::open(const UsbDevice& device, std::unique_ptr<UsbDeviceHandle>& handle) {
    return usb_.open(device, handle);
}

} // namespace tov

/*
 * Turns a device's place into kernel names, sysfs paths and its usbfs node, with every /sys path
 * under one fixed host-controller directory. For bus 1, port 2 and device number 5, deviceName is
 * "1-2" and interface 0 of configuration 1 is "1-2:1.0" below ".../usb1/1-2". The node is
 * "/dev/bus/usb/001/005".
 */
#include "UsbDevicePlace.h"

#include <cstdio>

namespace tov {

namespace {

constexpr const char* kHostControllerPath = "/sys/devices/pci0000:00/0000:00:14.0";

} // namespace

std::string UsbDevicePlace::deviceName() const {
    return std::to_string(busNumber) + "-" + std::to_string(port);
}

std::string UsbDevicePlace::interfaceName(std::uint8_t configurationValue,
                                          std::uint8_t interfaceNumber) const {
    return deviceName() + ":" + std::to_string(configurationValue) + "." + std::to_string(interfaceNumber);
}

std::string UsbDevicePlace::sysfsPath() const {
    return std::string(kHostControllerPath) + "/usb" + std::to_string(busNumber) + "/" + deviceName();
}

std::string UsbDevicePlace::interfaceSysfsPath(std::uint8_t configurationValue,
                                               std::uint8_t interfaceNumber) const {
    return sysfsPath() + "/" + interfaceName(configurationValue, interfaceNumber);
}

std::string UsbDevicePlace::deviceNode() const {
    char node[32];
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", unsigned{busNumber}, unsigned{deviceNumber});
    return node;
}

} // namespace tov

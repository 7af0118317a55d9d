#pragma once

#include "UsbDevicePlace.h"
#include "sim/VirtualPrinter.h"

#include <string>
#include <utility>
#include <vector>

namespace tov {

// The printer as the kernel would show it at `place`, in umockdev's record format: the USB device
// with its descriptors and usbfs node, and one child per interface of the active configuration
// with the current alternate setting's attributes and, while the kernel driver is bound, its
// driver link. Empty when the printer is not on the bus.
[[nodiscard]] std::string usbDeviceRecord(const UsbDevicePlace& place, const VirtualPrinter& printer);

// Name and text (without the trailing newline) of each sysfs attribute of an interface in its
// current alternate setting; empty when the printer has no such setting.
[[nodiscard]] std::vector<std::pair<std::string, std::string>>
interfaceAttributes(const VirtualPrinter& printer, const InterfaceDescription& interface);

// Target of an interface's "driver" link to the kernel printer driver, relative to the link.
[[nodiscard]] std::string kernelDriverLinkTarget(const std::string& interfaceSysfsPath);

} // namespace tov

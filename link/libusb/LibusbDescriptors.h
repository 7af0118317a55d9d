#pragma once

#include "link/UsbDescriptors.h"

#include <libusb.h>

namespace tov {

// The configuration as libusb parsed it. A setting whose endpoint array is missing has no
// endpoints, whatever its bNumEndpoints says: libusb leaves the array out when a class
// descriptor after the interface descriptor is cut short.
[[nodiscard]] UsbConfiguration usbConfigurationOf(const libusb_config_descriptor& config);

} // namespace tov

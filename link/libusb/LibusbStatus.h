#pragma once

#include "link/UsbPlatform.h"

#include <cstdint>

namespace tov {

// The platform status for a libusb error code (LIBUSB_SUCCESS and byte counts give success).
[[nodiscard]] UsbReturn usbReturnFromLibusb(int code);

// libusb has one time-out per transfer: the shorter of the two given ones; 0 (none) when both are 0.
[[nodiscard]] unsigned int libusbTimeoutMs(std::uint32_t noDataTimeoutMs, std::uint32_t completionTimeoutMs);

} // namespace tov

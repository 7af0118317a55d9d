#pragma once

#include "link/UsbResult.h"

namespace tov {

// The result for a libusb return code: success for LIBUSB_SUCCESS and byte counts, otherwise
// the error of the same name.
[[nodiscard]] UsbResult usbResultOf(int code);

} // namespace tov

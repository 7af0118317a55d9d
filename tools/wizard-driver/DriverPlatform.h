#pragma once

#include "link/UsbPlatform.h"

#include <memory>

namespace tov {
class VirtualUsbBus;
}

namespace tov::driver {

// The USB platform through which the wizard of a run reaches the scenario's printers. The one
// place where a run chooses it.
[[nodiscard]] std::unique_ptr<UsbPlatform> makeUsbPlatform(VirtualUsbBus& bus);

} // namespace tov::driver

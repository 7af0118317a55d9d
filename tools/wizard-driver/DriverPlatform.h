#pragma once

#include "link/UsbPlatform.h"
#include "tools/wizard-driver/DriverScenario.h"

#include <memory>

namespace tov {
class VirtualUsbBus;
}

namespace tov::driver {

// The USB platform through which the wizard of a run reaches the scenario's printers: the
// virtual bus, or the machine's real USB stack. The one place where a run chooses it.
[[nodiscard]] std::unique_ptr<UsbPlatform> makeUsbPlatform(UsbChoice choice, VirtualUsbBus& bus);

} // namespace tov::driver

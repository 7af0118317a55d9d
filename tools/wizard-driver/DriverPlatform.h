#pragma once

#include "link/UsbBackend.h"
#include "tools/wizard-driver/DriverScenario.h"

#include <memory>

namespace tov {
class VirtualUsbBus;
}

namespace tov::driver {

// The USB backend through which the wizard of a run reaches the scenario's printers: the
// virtual bus, or the machine's real USB stack. The one place where a run chooses it.
[[nodiscard]] std::unique_ptr<UsbBackend> makeUsbBackend(UsbChoice choice, VirtualUsbBus& bus);

} // namespace tov::driver

#include "tools/wizard-driver/DriverPlatform.h"

#include "sim/SimUsbPlatform.h"

namespace tov::driver {

std::unique_ptr<UsbPlatform> makeUsbPlatform(VirtualUsbBus& bus) {
    return std::make_unique<SimUsbPlatform>(bus);
}

} // namespace tov::driver

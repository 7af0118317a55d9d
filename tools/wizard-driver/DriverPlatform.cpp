#include "tools/wizard-driver/DriverPlatform.h"

#include "link/libusb/LibusbPlatform.h"
#include "sim/SimUsbPlatform.h"

namespace tov::driver {

std::unique_ptr<UsbPlatform> makeUsbPlatform(UsbChoice choice, VirtualUsbBus& bus) {
    if (choice == UsbChoice::Libusb) {
        return std::make_unique<LibusbPlatform>();
    }
    return std::make_unique<SimUsbPlatform>(bus);
}

} // namespace tov::driver

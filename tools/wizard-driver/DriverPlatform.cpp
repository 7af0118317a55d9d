/*
 * Returns a LibusbBackend for UsbChoice::Libusb and otherwise a VirtualUsbBackend on the given
 * bus, which the libusb case leaves unused.
 */
#include "tools/wizard-driver/DriverPlatform.h"

#include "link/libusb/LibusbBackend.h"
#include "sim/VirtualUsbBackend.h"

namespace tov::driver {

std::unique_ptr<UsbBackend> makeUsbBackend(UsbChoice choice, VirtualUsbBus& bus) {
    if (choice == UsbChoice::Libusb) {
        return std::make_unique<LibusbBackend>();
    }
    return std::make_unique<VirtualUsbBackend>(bus);
}

} // namespace tov::driver

/*
 * Finds and opens the virtual printers through the libusb backend. devicesMatching filters the
 * backend's list by the fixture's vendor ID and a product ID. openFirst opens the first match, and
 * openPrinterInterface prepares interface 0 on the fixture's own backend.
 */
#include "UmockdevFixture.h"

#include "BuildConfig.h"

#include <algorithm>

namespace tov::testing {

std::vector<UsbDevice> UmockdevFixture::devicesMatching(UsbBackend& backend, std::uint16_t productID) {
    std::vector<UsbDevice> devices;
    EXPECT_EQ(backend.listDevices(devices), UsbResult::Ok);
    // A device is kept only if both IDs match.
    std::erase_if(devices, [&](const UsbDevice& device) {
        return device.vendorId != kUsbVendorID || device.productId != productID;
    });
    return devices;
}

std::unique_ptr<UsbDeviceHandle> UmockdevFixture::openFirst(UsbBackend& backend, std::uint16_t productID) {
    const std::vector<UsbDevice> devices = devicesMatching(backend, productID);
    std::unique_ptr<UsbDeviceHandle> handle;
    if (!devices.empty()) {
        EXPECT_EQ(backend.open(devices.front(), handle), UsbResult::Ok);
    }
    return handle;
}

std::unique_ptr<UsbDeviceHandle> UmockdevFixture::openPrinterInterface(std::uint16_t productID) {
    std::unique_ptr<UsbDeviceHandle> handle = openFirst(usb_, productID);
    if (handle == nullptr) {
        ADD_FAILURE() << "no printer to open";
        return nullptr;
    }
    bool bound = false;
    EXPECT_EQ(handle->kernelDriverActive(0, bound), UsbResult::Ok);
    // The driver is detached only when one is bound, so that claiming interface 0 can succeed.
    // Failures are recorded, but the handle is still returned.
    if (bound) {
        EXPECT_EQ(handle->detachKernelDriver(0), UsbResult::Ok);
    }
    EXPECT_EQ(handle->claimInterface(0), UsbResult::Ok);
    return handle;
}

} // namespace tov::testing

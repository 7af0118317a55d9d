/*
 * Lists and opens USB devices through libusb for the UsbBackend interface. listDevices makes a
 * fresh context and wraps each listed device in a LibusbDeviceKey that holds a device reference
 * and that context. It reports each device's bus, address, ids and active configuration. open
 * recovers the key from a UsbDevice and hands a new LibusbDeviceHandle the same device reference.
 */
#include "LibusbBackend.h"

#include "LibusbDescriptors.h"
#include "LibusbDeviceHandle.h"
#include "LibusbOwners.h"
#include "LibusbResult.h"

namespace tov {

namespace {

// Ties a listed UsbDevice back to its libusb device; because it holds a LibusbDeviceRef, the
// device and its context stay alive as long as the key does.
struct LibusbDeviceKey final : UsbDeviceKey {
    explicit LibusbDeviceKey(LibusbDeviceRef listed) : device(std::move(listed)) {}
    LibusbDeviceRef device;
};

// The active configuration; an unconfigured device has one without settings, and none is
// given when the descriptors can't be read or parsed.
std::optional<UsbConfiguration> activeConfigurationOf(const LibusbDeviceRef& device) {
    LibusbConfigPtr config;
    const int read = device.activeConfig(config);
    // NOT_FOUND is libusb's answer for an unconfigured device, so it becomes an empty
    // configuration rather than none.
    if (read == LIBUSB_ERROR_NOT_FOUND) {
        return UsbConfiguration{};
    }
    if (read != LIBUSB_SUCCESS) {
        return std::nullopt;
    }
    return usbConfigurationOf(*config);
}

} // namespace

UsbResult LibusbBackend::listDevices(std::vector<UsbDevice>& devices) {
    // Cleared first, so every failure return leaves the vector empty.
    devices.clear();
    LibusbContextPtr context;
    const int made = makeLibusbContext(context);
    if (made != LIBUSB_SUCCESS) {
        return usbResultOf(made);
    }
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context.get(), &list);
    if (count < 0) {
        return usbResultOf(static_cast<int>(count));
    }
    const LibusbDeviceListPtr owner(list);
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        // A device whose descriptor can't be read is left out rather than failing the whole
        // listing.
        if (libusb_get_device_descriptor(list[i], &descriptor) != LIBUSB_SUCCESS) {
            continue;
        }
        LibusbDeviceRef device(context, list[i]);
        devices.push_back({.busNumber = libusb_get_bus_number(list[i]),
                           .address = libusb_get_device_address(list[i]),
                           .vendorId = descriptor.idVendor,
                           .productId = descriptor.idProduct,
                           .activeConfiguration = activeConfigurationOf(device),
                           .key = std::make_shared<const LibusbDeviceKey>(std::move(device))});
    }
    return UsbResult::Ok;
}

UsbResult LibusbBackend::open(const UsbDevice& device, std::unique_ptr<UsbDeviceHandle>& handle) {
    const auto* key = dynamic_cast<const LibusbDeviceKey*>(device.key.get());
    if (key == nullptr) {
        return UsbResult::InvalidArgument;
    }
    libusb_device_handle* raw = nullptr;
    const int opened = libusb_open(key->device.get(), &raw);
    if (opened != LIBUSB_SUCCESS) {
        return usbResultOf(opened);
    }
    handle = std::make_unique<LibusbDeviceHandle>(key->device, LibusbHandlePtr(raw));
    return UsbResult::Ok;
}

} // namespace tov

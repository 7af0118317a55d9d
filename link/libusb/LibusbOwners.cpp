/*
 * Implements the owners: a context ends through libusb_exit with its last holder, and each
 * LibusbDeviceRef holds one libusb reference on its device plus a share of the context.
 */
#include "LibusbOwners.h"

#include <utility>

namespace tov {

int makeLibusbContext(LibusbContextPtr& context) {
    libusb_context* raw = nullptr;
    const int result = libusb_init(&raw);
    if (result != LIBUSB_SUCCESS) {
        return result;
    }
    // On failure context is left as it was; libusb_exit runs when the last holder lets go.
    context = LibusbContextPtr(raw, libusb_exit);
    return LIBUSB_SUCCESS;
}

// libusb_ref_device returns the device it referenced, so the member owns exactly one reference.
LibusbDeviceRef::LibusbDeviceRef(LibusbContextPtr context, libusb_device* device)
    : context_(std::move(context)), device_(libusb_ref_device(device)) {
}

LibusbDeviceRef::LibusbDeviceRef(const LibusbDeviceRef& other)
    : context_(other.context_), device_(libusb_ref_device(other.device_.get())) {
}

LibusbDeviceRef& LibusbDeviceRef::operator=(LibusbDeviceRef other) noexcept {
    std::swap(context_, other.context_);
    std::swap(device_, other.device_);
    return *this;
}

int LibusbDeviceRef::activeConfig(LibusbConfigPtr& config) const {
    libusb_config_descriptor* raw = nullptr;
    const int result = libusb_get_active_config_descriptor(device_.get(), &raw);
    if (result != LIBUSB_SUCCESS) {
        return result;
    }
    // config is untouched when libusb fails.
    config.reset(raw);
    return LIBUSB_SUCCESS;
}

} // namespace tov

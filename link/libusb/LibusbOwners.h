#pragma once

#include <libusb.h>
#include <memory>

namespace tov {

// Owners of libusb handles. Every holder of a device or a device handle also holds the
// context, so that nothing is freed after the context it belongs to.

using LibusbContextPtr = std::shared_ptr<libusb_context>;

struct LibusbConfigDeleter {
    void operator()(libusb_config_descriptor* config) const { libusb_free_config_descriptor(config); }
};
using LibusbConfigPtr = std::unique_ptr<libusb_config_descriptor, LibusbConfigDeleter>;

struct LibusbDeviceListDeleter {
    void operator()(libusb_device** list) const { libusb_free_device_list(list, 1); }
};
using LibusbDeviceListPtr = std::unique_ptr<libusb_device*, LibusbDeviceListDeleter>;

struct LibusbHandleDeleter {
    void operator()(libusb_device_handle* handle) const { libusb_close(handle); }
};
using LibusbHandlePtr = std::unique_ptr<libusb_device_handle, LibusbHandleDeleter>;

// A new context, or the libusb error code.
[[nodiscard]] int makeLibusbContext(LibusbContextPtr& context);

// One reference to a libusb device, together with its context. Copying takes another reference.
class LibusbDeviceRef {
public:
    LibusbDeviceRef(LibusbContextPtr context, libusb_device* device);
    LibusbDeviceRef(const LibusbDeviceRef& other);
    LibusbDeviceRef(LibusbDeviceRef&&) noexcept = default;
    // By swapping, so that the old device is let go before the old context.
    LibusbDeviceRef& operator=(LibusbDeviceRef other) noexcept;
    ~LibusbDeviceRef() = default;

    [[nodiscard]] libusb_device* get() const { return device_.get(); }
    // The device's active configuration descriptor, or the libusb error code.
    [[nodiscard]] int activeConfig(LibusbConfigPtr& config) const;

private:
    struct Unref {
        void operator()(libusb_device* device) const { libusb_unref_device(device); }
    };

    LibusbContextPtr context_; // declared first: released last
    std::unique_ptr<libusb_device, Unref> device_;
};

} // namespace tov

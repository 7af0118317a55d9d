/*
 * Implements LibusbDeviceHandle by passing each call to libusb's synchronous API on the handle and
 * turning libusb codes into UsbResult. Successful kernel-driver detaches and interface claims are
 * recorded in detached_ and claimed_. The destructor walks these sets to release the claims and
 * then reattach the drivers. Every transfer checks its direction, length and time-out before
 * calling libusb, and reports a refused argument as InvalidArgument with nothing transferred.
 */
#include "LibusbDeviceHandle.h"

#include "LibusbResult.h"

#include <climits>
#include <limits>
#include <utility>

namespace tov {

namespace {

// libusb's time-out in milliseconds, where 0 means none; a time-out too long for it is refused.
bool libusbTimeout(std::chrono::milliseconds timeout, unsigned int& milliseconds) {
    // Example: 5 s becomes 5000 and 0 stays 0 (no time-out); a negative duration, or one past the
    // unsigned int maximum of milliseconds, is refused.
    if (timeout.count() < 0 || timeout.count() > std::numeric_limits<unsigned int>::max()) {
        return false;
    }
    milliseconds = static_cast<unsigned int>(timeout.count());
    return true;
}

} // namespace

LibusbDeviceHandle::LibusbDeviceHandle(LibusbDeviceRef device, LibusbHandlePtr handle)
    : device_(std::move(device)), handle_(std::move(handle)) {
}

// Claims are released before drivers are reattached, as a kernel driver can't be bound to an
// interface this handle still claims.
LibusbDeviceHandle::~LibusbDeviceHandle() {
    // Failures are ignored: an unplugged device has nothing left to give back.
    for (const std::uint8_t number : claimed_) {
        (void)libusb_release_interface(handle_.get(), number);
    }
    for (const std::uint8_t number : detached_) {
        (void)libusb_attach_kernel_driver(handle_.get(), number);
    }
}

UsbResult LibusbDeviceHandle::kernelDriverActive(std::uint8_t interfaceNumber, bool& active) {
    const int bound = libusb_kernel_driver_active(handle_.get(), interfaceNumber);
    if (bound < 0) {
        return usbResultOf(bound);
    }
    // libusb reports 1 for a bound driver and 0 for none; negative values are errors and leave
    // active unchanged.
    active = bound == 1;
    return UsbResult::Ok;
}

UsbResult LibusbDeviceHandle::detachKernelDriver(std::uint8_t interfaceNumber) {
    const int detached = libusb_detach_kernel_driver(handle_.get(), interfaceNumber);
    if (detached == LIBUSB_SUCCESS) {
        // Recorded only on success, so the destructor reattaches just the drivers this handle
        // took; the set ignores a repeat.
        detached_.insert(interfaceNumber);
    }
    return usbResultOf(detached);
}

UsbResult LibusbDeviceHandle::claimInterface(std::uint8_t interfaceNumber) {
    const int claimed = libusb_claim_interface(handle_.get(), interfaceNumber);
    if (claimed == LIBUSB_SUCCESS) {
        // Recorded only on success; a second claim of the same number adds nothing, and the
        // destructor releases it once.
        claimed_.insert(interfaceNumber);
    }
    return usbResultOf(claimed);
}

UsbResult LibusbDeviceHandle::setAlternateSetting(std::uint8_t interfaceNumber,
                                                  std::uint8_t alternateSetting) {
    return usbResultOf(libusb_set_interface_alt_setting(handle_.get(), interfaceNumber, alternateSetting));
}

UsbResult LibusbDeviceHandle::configurationValue(std::uint8_t& value) {
    int configuration = 0;
    const int read = libusb_get_configuration(handle_.get(), &configuration);
    if (read != LIBUSB_SUCCESS) {
        return usbResultOf(read);
    }
    // libusb gives 0 for an unconfigured device, so a value of 0 means none is set.
    value = static_cast<std::uint8_t>(configuration);
    return UsbResult::Ok;
}

UsbResult LibusbDeviceHandle::controlTransferIn(const UsbControlSetup& setup, std::span<std::uint8_t> data,
                                                std::chrono::milliseconds timeout, std::size_t& transferred) {
    transferred = 0;
    unsigned int milliseconds = 0;
    // The request type must have the IN bit (0x80) set, and data can't exceed the 16-bit wLength
    // of 65535 bytes.
    if ((setup.requestType & LIBUSB_ENDPOINT_IN) == 0 ||
        data.size() > std::numeric_limits<std::uint16_t>::max() || !libusbTimeout(timeout, milliseconds)) {
        return UsbResult::InvalidArgument;
    }
    const int moved =
        libusb_control_transfer(handle_.get(), setup.requestType, setup.request, setup.value, setup.index,
                                data.data(), static_cast<std::uint16_t>(data.size()), milliseconds);
    if (moved < 0) {
        return usbResultOf(moved);
    }
    // A short reply is not an error: transferred may be less than data.size().
    transferred = static_cast<std::size_t>(moved);
    return UsbResult::Ok;
}

UsbResult LibusbDeviceHandle::bulkWrite(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                                        std::chrono::milliseconds timeout, std::size_t& transferred) {
    transferred = 0;
    // An endpoint address with the IN bit set, such as 0x81, is refused; 0x01 passes.
    if ((endpoint & LIBUSB_ENDPOINT_IN) != 0) {
        return UsbResult::InvalidArgument;
    }
    // libusb takes a mutable buffer for both directions; it only reads it for a write.
    return bulkTransfer(endpoint, {const_cast<std::uint8_t*>(data.data()), data.size()}, timeout,
                        transferred);
}

UsbResult LibusbDeviceHandle::bulkRead(std::uint8_t endpoint, std::span<std::uint8_t> data,
                                       std::chrono::milliseconds timeout, std::size_t& transferred) {
    transferred = 0;
    if ((endpoint & LIBUSB_ENDPOINT_IN) == 0) {
        return UsbResult::InvalidArgument;
    }
    return bulkTransfer(endpoint, data, timeout, transferred);
}

UsbResult LibusbDeviceHandle::bulkTransfer(std::uint8_t endpoint, std::span<std::uint8_t> data,
                                           std::chrono::milliseconds timeout, std::size_t& transferred) {
    unsigned int milliseconds = 0;
    // libusb takes the length as an int, so larger buffers are refused rather than truncated.
    if (data.size() > static_cast<std::size_t>(INT_MAX) || !libusbTimeout(timeout, milliseconds)) {
        return UsbResult::InvalidArgument;
    }
    int moved = 0;
    const int result = libusb_bulk_transfer(handle_.get(), endpoint, data.data(),
                                            static_cast<int>(data.size()), &moved, milliseconds);
    // A transfer that fails part-way still tells what moved.
    transferred = static_cast<std::size_t>(moved);
    return usbResultOf(result);
}

} // namespace tov

/*
 * Implements LibusbDeviceSession: open claims every printer interface, detaching kernel drivers
 * when seizing, later interface opens add their own claims, and close gives all of them back.
 * handleMutex_ is held shared by every operation that uses the handle and exclusively by close.
 * Close therefore waits for transfers in flight, and afterwards every call sees a null handle.
 * claimsMutex_ guards claimed_ and detached_; each claim records who made it, so releaseInterface
 * drops only claims made by claimInterface.
 */
#include "LibusbDeviceSession.h"

#include "LibusbDescriptors.h"
#include "LibusbStatus.h"

#include <climits>
#include <utility>

namespace tov {

UsbReturn LibusbDeviceSession::open(const LibusbDeviceRef& device, bool seize,
                                    std::shared_ptr<LibusbDeviceSession>* session) {
    libusb_device_handle* raw = nullptr;
    const int opened = libusb_open(device.get(), &raw);
    if (opened != LIBUSB_SUCCESS) {
        return usbReturnFromLibusb(opened);
    }
    // From here the handle is owned, so each early return closes it.
    LibusbHandlePtr handle(raw);
    LibusbConfigPtr config;
    // A failure here closes the handle and fails the open.
    const int read = device.activeConfig(&config);
    if (read != LIBUSB_SUCCESS) {
        return usbReturnFromLibusb(read);
    }
    // PrivateTag is private, so only members can build a session, while make_shared still needs
    // the constructor itself to be public.
    auto candidate =
        std::make_shared<LibusbDeviceSession>(PrivateTag{}, device, std::move(handle), std::move(config));
    // takeInterface runs before the session is shared with anyone, which is why it uses the handle
    // without handleMutex_.
    for (const std::uint8_t number :
         matchingInterfaceNumbers(candidate->configuration(), kPrinterInterfaceRequest)) {
        const UsbReturn taken = candidate->takeInterface(number, seize);
        if (taken != kUsbSuccess) {
            return taken; // the candidate gives back what it took when it goes
        }
    }
    *session = std::move(candidate);
    return kUsbSuccess;
}

LibusbDeviceSession::LibusbDeviceSession(PrivateTag, LibusbDeviceRef device, LibusbHandlePtr handle,
                                         LibusbConfigPtr configuration)
    : device_(std::move(device)), configuration_(std::move(configuration)), handle_(std::move(handle)) {
}

LibusbDeviceSession::~LibusbDeviceSession() {
    close();
}

void LibusbDeviceSession::close() {
    std::unique_lock lock(handleMutex_);
    if (!handle_) {
        return;
    }
    releaseEverything();
    handle_.reset();
}

bool LibusbDeviceSession::isOpen() const {
    std::shared_lock lock(handleMutex_);
    return handle_ != nullptr;
}

UsbReturn LibusbDeviceSession::takeInterface(std::uint8_t number, bool seize) {
    libusb_device_handle* handle = handle_.get();
    // Checked before claiming: 1 means a kernel driver holds the interface, 0 none, and a negative
    // value is an error.
    const int active = libusb_kernel_driver_active(handle, number);
    if (active < 0) {
        return usbReturnFromLibusb(active);
    }
    std::lock_guard claims(claimsMutex_);
    if (active == 1) {
        if (!seize) {
            return kUsbExclusiveAccess;
        }
        const int detached = libusb_detach_kernel_driver(handle, number);
        if (detached == LIBUSB_SUCCESS) {
            detached_.insert(number);
        } else if (detached != LIBUSB_ERROR_NOT_FOUND) { // not found: the driver left by itself
            return usbReturnFromLibusb(detached);
        }
    }
    const int claimed = libusb_claim_interface(handle, number);
    if (claimed != LIBUSB_SUCCESS) {
        return usbReturnFromLibusb(claimed);
    }
    // Marked Device so releaseInterface never gives it back; only releaseEverything does.
    claimed_.emplace(number, ClaimOwner::Device);
    return kUsbSuccess;
}

void LibusbDeviceSession::releaseEverything() {
    // Called from close with handleMutex_ held exclusively, so no transfer is in flight. Claims
    // are released before drivers are reattached, as a kernel driver can't bind to an interface
    // that is still claimed.
    std::lock_guard claims(claimsMutex_);
    // Failures are ignored: an unplugged device has nothing left to give back.
    for (const auto& [number, owner] : claimed_) {
        (void)libusb_release_interface(handle_.get(), number);
    }
    for (const std::uint8_t number : detached_) {
        (void)libusb_attach_kernel_driver(handle_.get(), number);
    }
    claimed_.clear();
    detached_.clear();
}

UsbReturn LibusbDeviceSession::claimInterface(std::uint8_t number) {
    std::shared_lock lock(handleMutex_);
    // After close every call finds a null handle and returns kUsbError instead of touching a
    // closed device.
    if (!handle_) {
        return kUsbError;
    }
    {
        std::lock_guard claims(claimsMutex_);
        // An interface the open already holds is not claimed again and keeps its Device owner, but
        // still gets setting 0 below.
        if (!claimed_.contains(number)) {
            const int claimed = libusb_claim_interface(handle_.get(), number);
            if (claimed != LIBUSB_SUCCESS) {
                return usbReturnFromLibusb(claimed);
            }
            claimed_.emplace(number, ClaimOwner::Interface);
        }
    }
    // Runs under the shared lock only, so it may overlap other users of the handle but never
    // close.
    const int selected = libusb_set_interface_alt_setting(handle_.get(), number, 0);
    if (selected != LIBUSB_SUCCESS) {
        // releaseInterface takes the shared lock itself, and a std::shared_mutex may not be locked
        // twice by one thread, so the lock is let go first. Only an Interface claim is dropped;
        // one held since the open stays.
        lock.unlock();
        releaseInterface(number);
        return usbReturnFromLibusb(selected);
    }
    return kUsbSuccess;
}

void LibusbDeviceSession::releaseInterface(std::uint8_t number) {
    std::shared_lock lock(handleMutex_);
    if (!handle_) {
        return;
    }
    std::lock_guard claims(claimsMutex_);
    const auto claim = claimed_.find(number);
    // Unknown numbers and Device claims are left alone.
    if (claim == claimed_.end() || claim->second != ClaimOwner::Interface) {
        return;
    }
    (void)libusb_release_interface(handle_.get(), number);
    claimed_.erase(claim);
}

UsbReturn LibusbDeviceSession::setAlternateSetting(std::uint8_t number, std::uint8_t alternateSetting) {
    std::shared_lock lock(handleMutex_);
    if (!handle_) {
        return kUsbError;
    }
    return usbReturnFromLibusb(libusb_set_interface_alt_setting(handle_.get(), number, alternateSetting));
}

UsbReturn LibusbDeviceSession::configurationValue(std::uint8_t* value) {
    std::shared_lock lock(handleMutex_);
    if (!handle_) {
        return kUsbError;
    }
    int configuration = 0;
    const int read = libusb_get_configuration(handle_.get(), &configuration);
    if (read != LIBUSB_SUCCESS) {
        return usbReturnFromLibusb(read);
    }
    *value = static_cast<std::uint8_t>(configuration);
    return kUsbSuccess;
}

UsbReturn LibusbDeviceSession::controlTransfer(UsbControlRequest& request) {
    request.lengthDone = 0;
    // A null buffer is allowed only for a zero-length request.
    if (request.data == nullptr && request.wLength != 0) {
        return kUsbBadArgument;
    }
    std::shared_lock lock(handleMutex_);
    if (!handle_) {
        return kUsbError;
    }
    const int moved =
        libusb_control_transfer(handle_.get(), request.bmRequestType, request.bRequest, request.wValue,
                                request.wIndex, static_cast<unsigned char*>(request.data), request.wLength,
                                libusbTimeoutMs(request.noDataTimeoutMs, request.completionTimeoutMs));
    if (moved < 0) {
        return usbReturnFromLibusb(moved);
    }
    // Bytes actually moved; for an IN request this may be less than wLength.
    request.lengthDone = static_cast<std::uint32_t>(moved);
    return kUsbSuccess;
}

UsbReturn LibusbDeviceSession::bulkTransfer(std::uint8_t endpointAddress, void* buffer, std::uint32_t size,
                                            unsigned int timeoutMs, std::uint32_t* done) {
    *done = 0;
    // Same null rule as controlTransfer, and libusb's int length caps size at INT_MAX.
    if ((buffer == nullptr && size != 0) || size > static_cast<std::uint32_t>(INT_MAX)) {
        return kUsbBadArgument;
    }
    std::shared_lock lock(handleMutex_);
    if (!handle_) {
        return kUsbError;
    }
    int transferred = 0;
    const int result =
        libusb_bulk_transfer(handle_.get(), endpointAddress, static_cast<unsigned char*>(buffer),
                             static_cast<int>(size), &transferred, timeoutMs);
    // A transfer that fails part-way still reports what moved.
    *done = static_cast<std::uint32_t>(transferred);
    return usbReturnFromLibusb(result);
}

} // namespace tov

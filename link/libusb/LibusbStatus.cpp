/*
 * Translates libusb return codes into the platform's UsbReturn statuses and folds the platform's
 * two transfer time-outs into libusb's single per-transfer time-out.
 */
#include "LibusbStatus.h"

#include <algorithm>
#include <libusb.h>

namespace tov {

UsbReturn usbReturnFromLibusb(int code) {
    if (code >= 0) {
        return kUsbSuccess;
    }
    switch (code) {
    case LIBUSB_ERROR_ACCESS:
        return kUsbNotPermitted;
    case LIBUSB_ERROR_NO_DEVICE:
        return kUsbNoDevice;
    case LIBUSB_ERROR_TIMEOUT:
        return kUsbTimeout;
    case LIBUSB_ERROR_PIPE:
        return kUsbPipeStalled;
    case LIBUSB_ERROR_BUSY:
        return kUsbExclusiveAccess;
    case LIBUSB_ERROR_INVALID_PARAM:
    // Both are treated as a bad argument from the caller.
    case LIBUSB_ERROR_NOT_FOUND:
        return kUsbBadArgument;
    default:
        return kUsbError;
    }
}

unsigned int libusbTimeoutMs(std::uint32_t noDataTimeoutMs, std::uint32_t completionTimeoutMs) {
    if (noDataTimeoutMs == 0) {
        return completionTimeoutMs;
    }
    if (completionTimeoutMs == 0) {
        return noDataTimeoutMs;
    }
    // With both set, the shorter wins: 500 and 2000 give 500.
    return std::min(noDataTimeoutMs, completionTimeoutMs);
}

} // namespace tov

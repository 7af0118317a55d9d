/*
 * Maps libusb return codes onto the program's UsbResult values, one case per named libusb error;
 * any non-negative code counts as success.
 */
#include "LibusbResult.h"

#include <libusb.h>

namespace tov {

UsbResult usbResultOf(int code) {
    // Non-negative codes include byte counts, so 0 and 512 both give Ok.
    if (code >= 0) {
        return UsbResult::Ok;
    }
    switch (code) {
    case LIBUSB_ERROR_IO:
        return UsbResult::Io;
    case LIBUSB_ERROR_INVALID_PARAM:
        return UsbResult::InvalidArgument;
    case LIBUSB_ERROR_ACCESS:
        return UsbResult::AccessDenied;
    case LIBUSB_ERROR_NO_DEVICE:
        return UsbResult::NoDevice;
    case LIBUSB_ERROR_NOT_FOUND:
        return UsbResult::NotFound;
    case LIBUSB_ERROR_BUSY:
        return UsbResult::Busy;
    case LIBUSB_ERROR_TIMEOUT:
        return UsbResult::Timeout;
    case LIBUSB_ERROR_OVERFLOW:
        return UsbResult::Overflow;
    case LIBUSB_ERROR_PIPE:
        return UsbResult::Stall;
    case LIBUSB_ERROR_INTERRUPTED:
        return UsbResult::Interrupted;
    case LIBUSB_ERROR_NO_MEM:
        return UsbResult::NoMemory;
    case LIBUSB_ERROR_NOT_SUPPORTED:
        return UsbResult::NotSupported;
    // Any other negative code, such as LIBUSB_ERROR_OTHER or an unlisted one, falls back to the
    // generic Error.
    default:
        return UsbResult::Error;
    }
}

} // namespace tov

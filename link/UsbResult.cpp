/*
 * Maps each UsbResult to a short lowercase name for logs and test messages; Error, and any value
 * outside the enumerators, falls through the switch to the generic name below.
 */
#include "link/UsbResult.h"

namespace tov {

std::string_view nameOf(UsbResult result) {
    switch (result) {
    case UsbResult::Ok:
        return "ok";
    case UsbResult::Io:
        return "input/output error";
    case UsbResult::InvalidArgument:
        return "invalid argument";
    case UsbResult::AccessDenied:
        return "access denied";
    case UsbResult::NoDevice:
        return "no device";
    case UsbResult::NotFound:
        return "not found";
    case UsbResult::Busy:
        return "busy";
    case UsbResult::Timeout:
        return "time-out";
    case UsbResult::Overflow:
        return "overflow";
    case UsbResult::Stall:
        return "stall";
    case UsbResult::Interrupted:
        return "interrupted";
    case UsbResult::NoMemory:
        return "out of memory";
    case UsbResult::NotSupported:
        return "not supported";
    case UsbResult::Error:
        // Error breaks out rather than returning, so it shares the fallback with out-of-range
        // values.
        break;
    }
    return "error";
}

} // namespace tov

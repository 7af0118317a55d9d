#pragma once

#include <cstdint>
#include <string_view>

namespace tov {

// Outcome of a USB operation: libusb's own error codes, one to one.
enum class [[nodiscard]] UsbResult : std::uint8_t{
    Ok,
    Io,              // input or output error on the device
    InvalidArgument, // a request the stack refuses before it reaches the device
    AccessDenied,    // no right to the device node
    NoDevice,        // not on the bus (any more)
    NotFound,        // no such interface, setting or driver
    Busy,            // another driver or program holds the interface
    Timeout,         // the device did not answer in time
    Overflow,        // the device sent more than asked
    Stall,           // the device refused the request or halted the endpoint
    Interrupted,     // a system call was interrupted
    NoMemory,        // the stack ran out of memory
    NotSupported,    // the operation does not exist on this system
    Error,           // any other failure
};

// The result's name, for logs and test messages.
[[nodiscard]] std::string_view nameOf(UsbResult result);

} // namespace tov

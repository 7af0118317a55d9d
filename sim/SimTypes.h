#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace tov {

// Outcome of an operation on a virtual printer, in terms that any transport can map:
// the in-process backend turns it into a UsbResult, a usbdevfs emulation into an errno.
enum class SimStatus : std::uint8_t {
    Ok,
    Stall,           // request not supported or endpoint halted (EPIPE)
    Timeout,         // the device did not answer; reported at once, never after a real wait
    NoDevice,        // not on the bus, or it left the bus since the client connected (ENODEV)
    Busy,            // the kernel driver or another client holds the interface (EBUSY)
    AccessDenied,    // the client may not open the device (EACCES)
    InvalidArgument, // no such interface, alternate setting or endpoint, or a wrong direction (EINVAL)
    Error,           // any other device error (EIO)
};

// Status of a transfer and the number of bytes it moved.
struct SimTransferResult {
    SimStatus status = SimStatus::Ok;
    std::uint32_t length = 0;
};

// The 8-byte setup packet of a control transfer, in host order.
struct SetupPacket {
    std::uint8_t bmRequestType = 0;
    std::uint8_t bRequest = 0;
    std::uint16_t wValue = 0;
    std::uint16_t wIndex = 0;
    std::uint16_t wLength = 0;

    friend bool operator==(const SetupPacket&, const SetupPacket&) = default;
};

// The time-out a host gave a transfer; none when its transport does not tell it.
using SimTimeout = std::optional<std::chrono::milliseconds>;

enum class TransferKind : std::uint8_t { Control, BulkOut, BulkIn };

// An alternate setting that a client selected for an interface (SET_INTERFACE).
struct AlternateSettingSelection {
    std::uint8_t interfaceNumber = 0;
    std::uint8_t alternateSetting = 0;

    friend bool operator==(const AlternateSettingSelection&, const AlternateSettingSelection&) = default;
};

// A client of a virtual printer: one open of the device by a host program. Claims and kernel
// driver detaches are made by clients; 0 is none.
using SimClientId = std::uint32_t;

} // namespace tov

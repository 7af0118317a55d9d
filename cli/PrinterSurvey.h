#pragma once

#include "BuildConfig.h"
#include "link/DeviceId.h"
#include "link/UsbBackend.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tov {

class Clock;

// Whether a printer's device ID could be read, and otherwise why not.
enum class PrinterAccess {
    Read,
    NoAccess,           // the device may not be opened: no udev rule for this user, not root
    HeldByOtherProgram, // another program has claimed its printer interface
    Unreadable,         // it opened, but its device ID could not be read
};

// One of our printers as it is on the bus now.
struct SurveyedPrinter {
    std::uint8_t busNumber = 0;
    std::uint8_t address = 0;
    std::uint16_t productId = 0;
    PrinterAccess access = PrinterAccess::Read;
    // Only when read.
    std::optional<DeviceId> deviceId;
};

struct PrinterSurvey {
    // False when the USB devices could not be listed at all.
    bool listed = false;
    std::vector<SurveyedPrinter> printers;
};

// Every attached printer of ours, in the stack's order, each read over a printer link of its
// own: like the printer check, the link takes the printer from its kernel driver for the read
// and gives it back. A printer held by another program is not waited for.
[[nodiscard]] PrinterSurvey surveyPrinters(UsbBackend& usb, const Clock& clock,
                                           std::uint16_t vendorId = kUsbVendorID);

} // namespace tov

#pragma once

#include "link/Status.h"
#include "link/UsbBackend.h"
#include "update/UpdatePlan.h"

#include <filesystem>
#include <optional>

namespace tov {

class Clock;
class RomFile;

// A printer read by the check, or why none was.
struct PrinterReading {
    Status status = Status::Success;
    std::optional<FoundPrinter> printer;
};

// Finds the one printer for the ROM data file (under either product ID of a multi-product-ID
// printer), reads its device ID over a link of its own that it closes again, and judges its ROM
// mode: a printer in its update mode, or in normal mode ready or busy, may be updated. Runs on
// the calling thread and blocks it for the USB traffic.
[[nodiscard]] PrinterReading readPrinter(UsbBackend& usb, const Clock& clock, const RomFile* rom,
                                         bool multiProductId);

// Step 1: fixes the update mode from the data folder, reads the printer into the plan (none on
// failure) and, with several ROM data files, puts the one that fits the printer's firmware into
// the plan. Success when Start may follow.
[[nodiscard]] Status checkPrinter(UpdatePlan& plan, UsbBackend& usb, const Clock& clock,
                                  const std::filesystem::path& dataFolder);

} // namespace tov

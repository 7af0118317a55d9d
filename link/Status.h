#pragma once

#include <cstdint>

namespace tov {

// Error status of link operations, checks and update stages; 0 is success.
// The numbers are fixed: alerts are chosen by them. Any other value may travel too
// (an unknown status shows the alert for "any other status").
enum class [[nodiscard]] Status : std::uint32_t{
    Success = 0,
    RegistryFailed = 0x200,       // the USB devices could not be listed while opening
    RomDataUnfit = 0xB01,         // ROM data missing, unfit for the printer, or failing the file check
    UnsupportedSystem = 0x8001,   // operating system too old, or its version unknown
    SeveralPrinters = 0x9003,     // two or more matching printers attached
    PrinterNotFound = 0x9004,     // no matching printer attached or none could be opened
    PrinterStateRefused = 0x900B, // the printer is not in a state that allows the update
    DeviceIdUnreadable = 0x900C,  // device ID unreadable or incomplete, or interfaces unlistable
    TransferFailed = 0x900F,      // a USB transfer failed or timed out, or data was not sent whole
    WriteStatusFailed = 0x9011,   // during the flash write: status unreadable or a write failure
};

[[nodiscard]] constexpr std::uint32_t toUInt(Status status) {
    return static_cast<std::uint32_t>(status);
}
[[nodiscard]] constexpr bool isSuccess(Status status) {
    return status == Status::Success;
}

} // namespace tov

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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

// The name of each status, for logs, alert details and the update history.
inline constexpr std::array<std::pair<Status, std::string_view>, 10> kStatusNames{{
    {Status::Success, "Success"},
    {Status::RegistryFailed, "RegistryFailed"},
    {Status::RomDataUnfit, "RomDataUnfit"},
    {Status::UnsupportedSystem, "UnsupportedSystem"},
    {Status::SeveralPrinters, "SeveralPrinters"},
    {Status::PrinterNotFound, "PrinterNotFound"},
    {Status::PrinterStateRefused, "PrinterStateRefused"},
    {Status::DeviceIdUnreadable, "DeviceIdUnreadable"},
    {Status::TransferFailed, "TransferFailed"},
    {Status::WriteStatusFailed, "WriteStatusFailed"},
}};

// The status's name; "Unknown" for a value without one.
[[nodiscard]] constexpr std::string_view statusName(Status status) {
    for (const auto& [entry, name] : kStatusNames) {
        if (entry == status) {
            return name;
        }
    }
    return "Unknown";
}

// The code in hex and the name: "0x900F TransferFailed".
[[nodiscard]] std::string statusText(Status status);

} // namespace tov

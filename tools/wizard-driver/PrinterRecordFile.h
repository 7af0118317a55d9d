#pragma once

#include "sim/FirmwareUpdateRecord.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tov::driver {

// What a printer played outside the driver went through, and the product ID it shows.
struct PlayedPrinterRecord {
    FirmwareUpdateRecord record;
    std::uint16_t productID = 0;
};

// The record file of a printer played outside the driver (gadget-printer --record): a JSON
// object with "productID", "received", "romBytes", "romDigest", "states" and "faults". None,
// with the reason, when the file can't be read or isn't such an object.
[[nodiscard]] std::optional<PlayedPrinterRecord> readPrinterRecordFile(const std::filesystem::path& path,
                                                                       std::string& error);

} // namespace tov::driver

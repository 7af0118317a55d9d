#pragma once

#include "sim/FirmwareUpdateRecord.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace tov::gadget {

// The printer's record and the product ID it shows, as one JSON object, for the program on the
// host side that checks what reached the printer (wizard-driver --printer-record):
//   {"productID": N,
//    "received": [{"seconds", "name", "size", "transfers", "firstBytes", "ignoredBecause"}...],
//    "romBytes": N, "romDigest": "hex", "states": [{"seconds", "state"}...],
//    "faults": [{"seconds", "what"}...]}
[[nodiscard]] std::string recordJson(const FirmwareUpdateRecord& record, std::uint16_t productID);

// Replaces the file by the text at once (a reader never sees half of it). False on failure.
[[nodiscard]] bool replaceFile(const std::filesystem::path& path, const std::string& text);

} // namespace tov::gadget

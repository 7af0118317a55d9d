#pragma once

#include "rom/RomFileCheck.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tov::romtool {

// Every header field of one ROM data file as stored, and the file check's verdict.
struct RomFileReport {
    std::string path;
    std::uint32_t magicNumber = 0;
    std::uint32_t informationSize = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t printerCount = 0;
    // None when the count is 0 or doesn't fit the information size or the file (then the
    // slots aren't walked).
    std::optional<std::vector<std::string>> printerNames;
    std::optional<std::string> version;
    std::optional<std::string> versionIdentifier;
    bool isPD = false;
    std::uint32_t flushTimeStored = 0;
    std::uint32_t flushTimeUsed = 0;
    std::uint32_t productID = 0;
    RomCheckResult check;
};

// The report of a file, or none with the reason when it can't be opened or read.
[[nodiscard]] std::optional<RomFileReport> reportRomFile(const std::string& path, std::string& error);

} // namespace tov::romtool

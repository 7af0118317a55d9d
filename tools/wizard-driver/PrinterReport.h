#pragma once

#include "sim/FirmwareUpdateRecord.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tov::driver {

// How the ROM data a printer took compares with the ROM data file in use.
struct RomDataComparison {
    std::uint64_t regionSize = 0; // bytes of the file's ROM data region
    // The bytes taken are the region's first bytes (the whole region when as many).
    bool sameBytes = false;
};

// What reached one printer of the scenario.
struct PrinterOutcome {
    std::string name;
    bool pluggedIn = false; // at the start or by a step
    // What it received in normal mode, in order: "block1", "block2", "xml", with
    // " (ignored: REASON)" when a command had no effect, or "unrecognised N bytes".
    std::vector<std::string> received;
    std::uint64_t romBytes = 0;
    // None without a ROM data file to compare with.
    std::optional<RomDataComparison> romData;
    PrinterState state = PrinterState::Normal;
    std::uint16_t productID = 0; // as it shows itself at the end
};

// The outcome of a printer from its record, compared with the ROM data file (none: no file).
[[nodiscard]] PrinterOutcome printerOutcome(std::string name, const FirmwareUpdateRecord& record,
                                            std::uint16_t productID,
                                            const std::optional<std::filesystem::path>& romFile);
// The outcome of a printer that was never plugged in.
[[nodiscard]] PrinterOutcome unpluggedPrinterOutcome(std::string name);

// "1048576 bytes of 1048576, same as the file": the ROM data taken and how it compares.
[[nodiscard]] std::string romDataText(const PrinterOutcome& printer);
// The transcript lines of a printer: what it received, its ROM data, its state, its product ID.
[[nodiscard]] std::vector<std::string> printerLines(const PrinterOutcome& printer);

// The SHA-256 (lower-case hex) of the first bytes of a file's ROM data region, and the region's
// size; none when the file can't be read or its region is shorter.
struct RegionStart {
    std::uint64_t regionSize = 0;
    std::string sha256;
};
[[nodiscard]] std::optional<RegionStart> romRegionStart(const std::filesystem::path& romFile,
                                                        std::uint64_t bytes);

} // namespace tov::driver

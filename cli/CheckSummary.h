#pragma once

#include "cli/UpdateCheck.h"
#include "rom/DataFolderScan.h"

#include <filesystem>
#include <optional>

namespace tov {

class Clock;
class UsbBackend;

// What the checks before Start found, with what the data folder holds.
struct CheckSummary {
    std::filesystem::path dataFolder;
    // None when the folder can't be listed.
    std::optional<DataFolderScan> scan;
    UpdateCheck check;
};

// Reads the data folder and runs the checks before Start on the running system.
[[nodiscard]] CheckSummary summarizeCheck(UsbBackend& usb, const Clock& clock,
                                          const std::filesystem::path& dataFolder);

} // namespace tov

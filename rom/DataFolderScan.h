#pragma once

#include "RomFileCheck.h"
#include "RomSelection.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace tov {

// What a data folder offers the program: its ROM file list, packaging, start-up file and, for a
// printer version, the file the printer check would pick.
struct DataFolderScan {
    std::vector<std::string> files;
    RomPackaging packaging = RomPackaging::SingleRom;
    std::optional<std::string> startupPath; // the first listed file
    RomCheckResult startup;                 // its verdict
    std::optional<std::string> selected;    // with a device version: the file the printer uses
    std::string selectionReason;            // why none was selected
};

struct DataFolderScanResult {
    std::optional<DataFolderScan> scan; // none when the folder can't be listed
    std::error_code error;
};

// Lists the folder once and judges it. Without a valid start-up file the program stops before
// any printer is checked, so nothing is selected. In multi-ROM packaging the printer takes the
// file that matches its version identifier; otherwise it takes the start-up file.
[[nodiscard]] DataFolderScanResult scanDataFolder(const std::filesystem::path& dataFolder,
                                                  const std::optional<std::string>& deviceVersion);

} // namespace tov

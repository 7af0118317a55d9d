#pragma once

#include "RomFileCheck.h"
#include "RomFile.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

// How the firmware of a data folder is packaged; the update mode follows from it.
enum class RomPackaging {
    SingleRom,      // zero or one file for one product ID
    MultiRom,       // several files, chosen by the printer's version identifier
    MultiProductID, // one file for a printer that shows 0x10D6 or 0x10E0
};

[[nodiscard]] const char* packagingName(RomPackaging packaging);

// The packaging of a ROM file list. For a single file its product ID is read from the header
// without checking the file.
[[nodiscard]] RomPackaging packagingOfRomFiles(const std::vector<std::string>& paths);

// Exactly one ROM data file, whose header product ID is 0x10D6 or 0x10E0 (checked or not).
[[nodiscard]] bool isMultiProductIDPrinter(const std::filesystem::path& dataFolder);
// More than one ROM data file.
[[nodiscard]] bool isMultiRomData(const std::filesystem::path& dataFolder);

// The file of a multi-ROM list that fits a printer's firmware version, checked; or why none.
struct RomChoice {
    std::shared_ptr<RomFile> model;
    std::optional<std::string> path; // the matching file, also when it fails the check
    std::string reason;              // empty when a model was made
};

// Picks the first listed file whose version identifier equals the device version's, ignoring
// case, and checks it. Only a list of two or more files offers a choice.
[[nodiscard]] RomChoice chooseRomFile(const std::vector<std::string>& paths,
                                      const std::optional<std::string>& deviceVersion);

// The checked model for a printer with the given firmware version in multi-ROM packaging;
// nullptr otherwise, when nothing matches, or when the match fails the check.
[[nodiscard]] std::shared_ptr<RomFile>
romModelWithDeviceVersion(const std::filesystem::path& dataFolder,
                          const std::optional<std::string>& deviceVersion);

} // namespace tov

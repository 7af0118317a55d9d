#pragma once

#include "rom/RomHeader.h"
#include "sim/FirmwareUpdateSettings.h"
#include "sim/PrinterDescription.h"
#include "sim/VirtualPrinter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tov {

// A ROM data file that a scenario has made in its data folder.
struct RomFilePlan {
    std::string name; // path below the data folder
    RomHeader header; // its data size is the size below
    std::uint64_t size = 0;
    std::uint64_t seed = 0;
    // Bytes cut from the end of the written file, for a file whose sizes don't add up.
    std::uint64_t cutBytes = 0;
};

// A virtual printer of a scenario, with its update protocol.
struct PrinterPlan {
    std::string name;
    PrinterDescription description;
    std::optional<std::vector<std::uint8_t>> deviceIdReply; // raw GET_DEVICE_ID reply
    std::optional<unsigned> heldByOtherClient = 0;          // claims refused; none: for ever
    bool accessDenied = false;
    bool configured = true;
    std::size_t transferLogLimit = VirtualPrinter::kDefaultBulkOutLogLimit;
    FirmwareUpdateSettings update;
};

// The printer and data sections of a scenario file.
struct ScenarioPlan {
    std::vector<RomFilePlan> files;
    std::vector<PrinterPlan> printers;
};

} // namespace tov

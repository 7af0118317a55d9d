#pragma once

#include "link/DeviceId.h"
#include "rom/RomFile.h"
#include "update/UpdateMode.h"

#include <memory>
#include <optional>

namespace tov {

// The printer that the last printer check found.
struct FoundPrinter {
    DeviceId deviceId;
    // It was in normal mode rather than already in its update mode.
    bool inNormalMode = false;
};

// What step 1 decided and Start will do: the ROM data file, the printer and how they were
// matched. Kept by the front end for the whole run; a new check overwrites the printer (also
// with none) and only ever sets the mode to MultiRom or MultiProductId.
struct UpdatePlan {
    // The start-up file, replaced in multi-ROM mode by the one that fits the printer; null when
    // the data folder holds no valid file.
    std::shared_ptr<const RomFile> rom;
    std::optional<FoundPrinter> printer;
    UpdateMode mode = UpdateMode::SingleRom;
};

} // namespace tov

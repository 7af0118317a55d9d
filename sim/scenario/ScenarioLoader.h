#pragma once

#include "sim/FirmwareUpdateProtocol.h"
#include "sim/VirtualUsbBus.h"
#include "sim/scenario/ScenarioPlan.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

struct MadeRomFile {
    std::string name;
    std::filesystem::path path;
    std::uint64_t romDataSize = 0;
};

struct ScenarioPrinter {
    std::string name;
    std::shared_ptr<VirtualPrinter> printer;
    std::shared_ptr<FirmwareUpdateProtocol> protocol;
};

// Writes the scenario's ROM data files below the folder (made when missing); none, with the
// reason, when one can't be written.
[[nodiscard]] std::optional<std::vector<MadeRomFile>>
makeScenarioDataFolder(const ScenarioPlan& plan, const std::filesystem::path& folder, std::string& error);

// Plugs the scenario's printers into the bus in their order, each with its update protocol,
// timings and faults. Their clocks start now.
[[nodiscard]] std::vector<ScenarioPrinter> attachScenarioPrinters(const ScenarioPlan& plan,
                                                                  VirtualUsbBus& bus);

} // namespace tov

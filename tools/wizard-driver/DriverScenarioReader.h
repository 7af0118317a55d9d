#pragma once

#include "sim/scenario/ScenarioReader.h"
#include "tools/wizard-driver/DriverScenario.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace tov::driver {

struct DriverScenarioReadResult {
    std::optional<DriverScenario> scenario;
    ScenarioError error; // when there is no scenario
};

// A whole scenario file: the printer and data sections (the scenario library's reader) and
// the driver's own (steps, expect, timeLimit, systemVersion). Strict everywhere: an unknown key,
// also at the top level, is an error at its position.
[[nodiscard]] DriverScenarioReadResult readDriverScenario(std::string_view text);
[[nodiscard]] DriverScenarioReadResult readDriverScenarioFile(const std::filesystem::path& path);

} // namespace tov::driver

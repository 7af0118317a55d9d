#pragma once

#include "sim/scenario/JsonDocument.h"
#include "sim/scenario/ScenarioPlan.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tov {

struct ScenarioError {
    std::optional<JsonPosition> position; // none for a file that can't be read
    std::string message;

    // "line L, column C: message", or the message alone.
    [[nodiscard]] std::string text() const;
};

struct ScenarioReadResult {
    std::optional<ScenarioPlan> plan;
    ScenarioError error; // when there is no plan
};

// The "printers" and "data" sections of a scenario document (see docs/scenario-format.md).
// Other top-level sections belong to other readers and are passed over; inside these two
// sections every key must be known, so that a typo is an error with its position.
[[nodiscard]] ScenarioReadResult readScenario(const JsonDocument& document);
[[nodiscard]] ScenarioReadResult readScenarioText(std::string_view text);
[[nodiscard]] ScenarioReadResult readScenarioFile(const std::filesystem::path& path);

// One entry of the data section's "files", read as its first one, for other sections that
// describe a data file the same way. Throws JsonReadError (see JsonFieldReader.h).
[[nodiscard]] RomFilePlan readDataFileEntry(const Json& entry);

} // namespace tov

#pragma once

#include "tools/wizard-driver/DriverScenario.h"
#include "tools/wizard-driver/PrinterReport.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tov::driver {

// How a run ended and what it left behind.
struct RunOutcome {
    RunEnd end = RunEnd::Idle;
    std::size_t steps = 0;
    std::size_t stepsRun = 0;
    long step = 1;
    std::optional<std::string> state;
    std::optional<std::string> lastAlert;
    // The completion page's message, when the wizard reached step 3.
    std::optional<std::string> completion;
    unsigned beeps = 0;
    std::vector<PrinterOutcome> printers; // in the scenario's order
};

struct CheckResult {
    std::vector<std::string> lines; // "check ...: ok" or "check ...: FAILED, ..."
    bool passed = true;
};

// Whether the run ended as the scenario says it should: it ended (not stuck, not at the time
// limit), every step ran, and every expectation holds.
[[nodiscard]] CheckResult checkOutcome(const RunOutcome& outcome, const Expectations& expect);

} // namespace tov::driver

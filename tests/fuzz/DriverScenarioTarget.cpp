// A scenario file as wizard-driver reads it: the printer and data sections and the driver's own
// (steps, expect, timeLimit, systemVersion, platform), with the promises the run relies on.
#include "FuzzTarget.h"
#include "tools/wizard-driver/DriverScenarioReader.h"

#include <cmath>
#include <string_view>
#include <variant>

namespace {

using tov::driver::DriverScenario;

// The printer a step names is one of the scenario's.
bool namesAPrinter(const tov::driver::StepAction& action, std::size_t printers) {
    return std::visit(
        [printers](const auto& step) {
            using Step = std::decay_t<decltype(step)>;
            if constexpr (std::is_same_v<Step, tov::driver::PressAction> ||
                          std::is_same_v<Step, tov::driver::WriteFileAction>) {
                return true;
            } else {
                return step.printer < printers;
            }
        },
        action);
}

void checkPromises(const DriverScenario& scenario) {
    const std::size_t printers = scenario.plan.printers.size();
    for (const tov::driver::DriverStep& step : scenario.steps) {
        FUZZ_CHECK(namesAPrinter(step.action, printers));
        FUZZ_CHECK(std::isfinite(step.waitSeconds) && step.waitSeconds >= 0.0);
        FUZZ_CHECK(!step.at || !step.at->step || (*step.at->step >= 1 && *step.at->step <= 3));
    }
    FUZZ_CHECK(std::isfinite(scenario.timeLimitSeconds) && scenario.timeLimitSeconds >= 0.0);
    FUZZ_CHECK(!scenario.expect.printers || scenario.expect.printers->size() == printers);
    FUZZ_CHECK(!scenario.expect.step || (*scenario.expect.step >= 1 && *scenario.expect.step <= 3));
    for (std::size_t printer = 0; printer < printers; ++printer) {
        (void)scenario.pluggedAtStart(printer);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tov::driver::DriverScenarioReadResult read = tov::driver::readDriverScenario(text);
    if (read.scenario) {
        checkPromises(*read.scenario);
    } else {
        FUZZ_CHECK(!read.error.message.empty());
    }
    return 0;
}

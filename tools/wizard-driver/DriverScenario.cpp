/*
 * A printer counts as plugged in at the start exactly when no step plugs it in; an unplug step
 * doesn't change that.
 */
#include "tools/wizard-driver/DriverScenario.h"

#include <algorithm>

namespace tov::driver {

bool DriverScenario::pluggedAtStart(std::size_t printer) const {
    return std::none_of(steps.begin(), steps.end(), [printer](const DriverStep& step) {
        const auto* plug = std::get_if<PlugAction>(&step.action);
        return plug != nullptr && plug->printer == printer;
    });
}

} // namespace tov::driver

#pragma once

#include "sim/scenario/ScenarioPlan.h"

#include <optional>
#include <string>

namespace tov::gadget {

// Why a scenario's printer cannot be played on the kernel's printer function, or nothing when
// it can. The function has fixed descriptors (one interface 0, class 7/1/2, one bulk-out and
// one bulk-in endpoint), and what other programs do to the device happens for real in the
// guest, not in the model.
[[nodiscard]] std::optional<std::string> whyNotPlayable(const PrinterPlan& printer);

} // namespace tov::gadget

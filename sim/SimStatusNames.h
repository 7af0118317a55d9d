#pragma once

#include "sim/SimTypes.h"

#include <optional>
#include <string_view>

namespace tov {

// "ok", "stall", "timeout", "no-device", "busy", "access-denied", "invalid-argument", "error".
[[nodiscard]] std::string_view simStatusName(SimStatus status);
[[nodiscard]] std::optional<SimStatus> simStatusNamed(std::string_view name);

} // namespace tov

#pragma once

#include <cstdint>
#include <string>

namespace tov {

// "0x" and upper-case hex digits without leading zeros: 0x2495, 0x0.
[[nodiscard]] std::string hexNumber(std::uint64_t value);

} // namespace tov

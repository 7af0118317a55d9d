#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tov {

// Lower-case hex digits, two per byte, with a space between bytes when asked.
[[nodiscard]] std::string hexText(std::span<const std::uint8_t> bytes, bool spaced = false);
// The bytes of a hex text: pairs of digits of either case, spaces between pairs allowed;
// none when anything else is in it or a pair is cut.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> bytesFromHex(std::string_view text);

} // namespace tov

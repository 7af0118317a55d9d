#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tov {

// "0x" and upper-case hex digits, zero-padded to at least `digits` of them: 0x2495, 0x0, 0x00FF.
[[nodiscard]] std::string hexNumber(std::uint64_t value, std::size_t digits = 1);

// A number that a stream shows as hexNumber does, formatted only when it is written: for log
// lines that may never be written.
struct HexNumber {
    std::uint64_t value = 0;
    std::size_t digits = 1;
};
std::ostream& operator<<(std::ostream& out, const HexNumber& number);

// The lower-case hex digits alone, zero-padded to at least `digits` of them, as sysfs and
// configfs write numbers: 3a5c, 7.
[[nodiscard]] std::string hexDigits(std::uint64_t value, std::size_t digits = 1);

// Two lower-case hex digits a byte, with a space between bytes when asked.
[[nodiscard]] std::string hexBytes(std::span<const std::uint8_t> bytes, bool spaced = false);

// The bytes of a hex text: pairs of digits of either case, spaces between pairs allowed;
// none when anything else is in it or a pair is cut.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> bytesFromHex(std::string_view text);

} // namespace tov

/*
 * Hex formatting and parsing: hexDigits is the one formatter, which hexNumber upper-cases and
 * prefixes with 0x and hexBytes repeats for each byte, while bytesFromHex reads byte texts back.
 */
#include "text/Hex.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <ostream>

namespace tov {

std::string hexNumber(std::uint64_t value, std::size_t digits) {
    std::string text = hexDigits(value, digits);
    // Upper-cases the whole digit string: 0xFF with digits 4 becomes "00ff" from hexDigits, then
    // "00FF", then "0x00FF".
    std::ranges::transform(text, text.begin(),
                           [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return "0x" + text;
}

std::ostream& operator<<(std::ostream& out, const HexNumber& number) {
    return out << hexNumber(number.value, number.digits);
}

std::string hexDigits(std::uint64_t value, std::size_t digits) {
    std::array<char, 16> buffer{}; // 16 digits hold any 64-bit value
    // Base-16 to_chars writes lower-case digits without padding, so zero gives "0"; the padding
    // below only ever widens, never cuts.
    char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16).ptr;
    std::string text(buffer.data(), end);
    if (text.size() < digits) {
        text.insert(0, digits - text.size(), '0');
    }
    return text;
}

std::string hexBytes(std::span<const std::uint8_t> bytes, bool spaced) {
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const std::uint8_t byte : bytes) {
        if (spaced && !out.empty()) {
            out += ' ';
        }
        out += hexDigits(byte, 2);
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> bytesFromHex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        // A lone last digit gives a one-character pair, and a text such as "f " fails the end
        // check, so both return none.
        const std::string_view pair = text.substr(at, 2);
        std::uint8_t byte = 0;
        const auto [end, error] = std::from_chars(pair.data(), pair.data() + pair.size(), byte, 16);
        if (pair.size() != 2 || error != std::errc{} || end != pair.data() + pair.size()) {
            return std::nullopt;
        }
        bytes.push_back(byte);
        at += 2;
    }
    return bytes;
}

} // namespace tov

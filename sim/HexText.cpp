/*
 * Converts between bytes and hex text. hexText writes two lower-case digits per byte. bytesFromHex
 * reads digit pairs back, skipping spaces, and gives none for any malformed input.
 */
#include "sim/HexText.h"

namespace tov {

namespace {

// Gives the value 0 to 15 of one hex digit of either case. Any other character gives none, which
// makes bytesFromHex fail.
std::optional<std::uint8_t> digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<std::uint8_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint8_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<std::uint8_t>(c - 'A' + 10);
    }
    return std::nullopt;
}

} // namespace

std::string hexText(std::span<const std::uint8_t> bytes, bool spaced) {
    static constexpr std::string_view kDigits = "0123456789abcdef";
    std::string out;
    // Three characters per byte is enough room for the spaced form, which needs one fewer in all.
    out.reserve(bytes.size() * 3);
    for (const std::uint8_t byte : bytes) {
        // No space goes before the first byte, so the bytes 0xAB, 0x01 spaced give "ab 01".
        if (spaced && !out.empty()) {
            out += ' ';
        }
        out += kDigits[byte >> 4U];
        out += kDigits[byte & 0x0FU];
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> bytesFromHex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // A lone digit at the end, as in "abc", gives none; a space inside a pair, as in "a b",
        // fails the digit check.
        if (i + 1 >= text.size()) {
            return std::nullopt;
        }
        const std::optional<std::uint8_t> high = digitValue(text[i]);
        const std::optional<std::uint8_t> low = digitValue(text[i + 1]);
        if (!high || !low) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(*high << 4U | *low));
        i += 2;
    }
    return bytes;
}

} // namespace tov

/*
 * Turns a raw GET_DEVICE_ID reply into text and reads key-value fields and the status number out
 * of that text.
 */
#include "link/DeviceIdText.h"

#include "text/Utf8.h"

#include <algorithm>
#include <cstdlib>

namespace tov {

std::optional<std::string> deviceIdTextFromReply(std::span<const std::uint8_t> reply) {
    // A reply under two bytes has no text part; a reply of exactly two bytes gives an empty text.
    if (reply.size() < 2) {
        return std::nullopt;
    }
    // At most 254 bytes after the length field: a 300-byte reply still yields no more than 254
    // text bytes.
    const std::span<const std::uint8_t> text =
        reply.subspan(2, std::min(reply.size() - 2, kDeviceIdTextMaxBytes));
    const auto end = std::find(text.begin(), text.end(), std::uint8_t{0});
    std::string decoded(text.begin(), end);
    if (!isValidUtf8(decoded)) {
        return std::nullopt;
    }
    return decoded;
}

std::optional<std::string> deviceIdValue(std::string_view text, std::string_view key) {
    const std::size_t keyAt = text.find(key);
    if (keyAt == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t valueAt = keyAt + key.size();
    // A key near the end of the text without a following ";" counts as missing.
    const std::size_t end = text.find(';', valueAt);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(text.substr(valueAt, end - valueAt));
}

unsigned long statusValueFromText(const std::string& status) {
    constexpr int kHexadecimal = 16;
    // A null end pointer ignores whatever follows the digits; the demo's status "10" reads as 16.
    return std::strtoul(status.c_str(), nullptr, kHexadecimal);
}

} // namespace tov

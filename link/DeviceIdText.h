#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tov {

// Size of the reply buffer of GET_DEVICE_ID, and the most text bytes taken from it (the
// first two bytes hold the length, which is not used).
inline constexpr std::size_t kDeviceIdReplySize = 256;
inline constexpr std::size_t kDeviceIdTextMaxBytes = 254;

// The device ID text of a GET_DEVICE_ID reply: the bytes from offset 2 up to the first zero
// byte, at most 254 of them (the zero fill of the buffer ends the text, the length field is
// not trusted); none when the bytes are not UTF-8.
[[nodiscard]] std::optional<std::string> deviceIdTextFromReply(std::span<const std::uint8_t> reply);

// The value that follows the first occurrence of key (found anywhere, also inside another
// field's value) up to the next ";"; none when the key or the ";" is missing.
[[nodiscard]] std::optional<std::string> deviceIdValue(std::string_view text, std::string_view key);

// The status text (STA) as hexadecimal, read like strtoul with base 16: leading white space, an
// optional 0x, the digits up to the first other character; no digits give 0.
[[nodiscard]] unsigned long statusValueFromText(const std::string& status);

} // namespace tov

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tov {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
[[nodiscard]] bool isValidUtf8(std::string_view text);

// Length in bytes of the valid UTF-8 sequence that starts text, 0 when there is none.
[[nodiscard]] std::size_t utf8SequenceLength(std::string_view text);

// The text with each byte that starts no valid UTF-8 sequence replaced by U+FFFD, one for each
// such byte (so that a cut sequence of two bytes gives two).
[[nodiscard]] std::string replacingInvalidUtf8(std::string_view text);

// The last character of a text: its last code point when the text ends in a valid UTF-8
// sequence, otherwise its last byte. Empty for an empty text.
[[nodiscard]] std::string_view lastCharacter(std::string_view text);

// The version identifier of a firmware version: its last character; none for an absent or empty
// version. A printer and a ROM data file are paired by it, ignoring case.
[[nodiscard]] std::optional<std::string> versionIdentifier(const std::optional<std::string>& version);

// UTF-8 for UTF-16 little-endian code units (as USB string descriptors carry them); every unit
// that is no valid part of a surrogate pair becomes U+FFFD, as does an odd last byte.
[[nodiscard]] std::string utf8FromUtf16Le(std::span<const std::uint8_t> bytes);

} // namespace tov

#pragma once

#include "sim/scenario/JsonValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace tov {

struct JsonError {
    JsonPosition position;
    std::string message;

    // "line L, column C: message".
    [[nodiscard]] std::string text() const;
};

struct JsonParseResult {
    std::optional<JsonValue> value;
    JsonError error; // when there is no value
};

// Strict JSON (RFC 8259): one value, white space around it only; no comments, trailing commas,
// single quotes, leading zeros, NaN or infinities; strings must be valid UTF-8 without raw
// control characters, with paired \u surrogates. Keys repeated in one object are refused, and so
// is nesting deeper than kMaxJsonDepth.
inline constexpr std::size_t kMaxJsonDepth = 100;
[[nodiscard]] JsonParseResult parseJson(std::string_view text);

} // namespace tov

#pragma once

#include "sim/scenario/JsonError.h"
#include "sim/scenario/JsonTextCursor.h"

#include <cstdint>
#include <optional>

namespace tov {

// What the grammar allows after the last token that the parser took.
enum class JsonExpectation : std::uint8_t {
    Value,     // at the start, after '[', ':' or a ',' in a list
    Key,       // after '{' or a ',' in an object
    Colon,     // after a key
    ItemEnd,   // after an item of a list: ',' or ']'
    MemberEnd, // after the value of a member: ',' or '}'
    End,       // after the whole value
};

// The fault of a text that the parser refused, in our words and at the character where it
// stands, found from where the parser's last good token ended. lastNumber: where that token
// started, when it was a number. None when the text after that point shows no fault.
[[nodiscard]] std::optional<JsonError> findSyntaxFault(JsonTextCursor afterLastToken, JsonExpectation expected,
                                                       const std::optional<JsonTextCursor>& lastNumber);

} // namespace tov

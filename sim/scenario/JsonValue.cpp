/*
 * Builds JSON values through named factories and reads them back. Each factory starts from null so
 * the position is set and every field of another type keeps its default, then sets the type and
 * its one payload. Numbers keep both the parsed double and their literal, and asUnsigned reads the
 * literal so that large integers come out exact.
 */
#include "sim/scenario/JsonValue.h"

#include <algorithm>
#include <charconv>

namespace tov {

JsonValue JsonValue::null(JsonPosition position) {
    JsonValue value;
    value.position_ = position;
    return value;
}

JsonValue JsonValue::boolean(bool flag, JsonPosition position) {
    JsonValue value = null(position);
    value.type_ = Type::Boolean;
    value.boolean_ = flag;
    return value;
}

JsonValue JsonValue::number(std::string literal, double number, JsonPosition position) {
    JsonValue value = null(position);
    value.type_ = Type::Number;
    value.number_ = number;
    value.text_ = std::move(literal);
    return value;
}

JsonValue JsonValue::string(std::string text, JsonPosition position) {
    JsonValue value = null(position);
    value.type_ = Type::String;
    value.text_ = std::move(text);
    return value;
}

JsonValue JsonValue::array(std::vector<JsonValue> items, JsonPosition position) {
    JsonValue value = null(position);
    value.type_ = Type::Array;
    value.items_ = std::move(items);
    return value;
}

JsonValue JsonValue::object(std::vector<JsonMember> members, JsonPosition position) {
    JsonValue value = null(position);
    value.type_ = Type::Object;
    value.members_ = std::move(members);
    return value;
}

std::optional<std::uint64_t> JsonValue::asUnsigned() const {
    // The literal must be digits only, so "-1", "1.0" and "1e3" all give none, even though their
    // values are whole. An empty literal gives none as well.
    if (type_ != Type::Number || text_.empty() ||
        !std::all_of(text_.begin(), text_.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text_.data(), text_.data() + text_.size(), value);
    // A literal above 2^64 - 1, such as "18446744073709551616", makes from_chars report out of
    // range, so it gives none rather than a wrapped value.
    if (error != std::errc{} || end != text_.data() + text_.size()) {
        return std::nullopt;
    }
    return value;
}

const JsonValue* JsonValue::find(std::string_view key) const {
    // Searches linearly in document order. For a value that is not an object, members_ is empty,
    // so the search gives nullptr.
    const auto it = std::find_if(members_.begin(), members_.end(),
                                 [&](const JsonMember& member) { return member.key == key; });
    return it == members_.end() ? nullptr : &it->value;
}

std::string_view JsonValue::typeName(Type type) {
    switch (type) {
    case Type::Null:
        return "null";
    case Type::Boolean:
        return "a boolean";
    case Type::Number:
        return "a number";
    case Type::String:
        return "a text";
    case Type::Array:
        return "a list";
    case Type::Object:
        return "an object";
    }
    // Reached only for a Type value outside its enumerators, such as one made by a cast.
    return "?";
}

} // namespace tov

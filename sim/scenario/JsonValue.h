#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tov {

// Where a character stands in a JSON text: 1-based line and column, the column counted in
// characters (UTF-8 sequences), not bytes.
struct JsonPosition {
    std::size_t line = 1;
    std::size_t column = 1;

    friend bool operator==(const JsonPosition&, const JsonPosition&) = default;
};

struct JsonMember;

// One JSON value with the position where it starts, so that a reader of the document can say
// where a wrong value is. Objects keep their members in document order; keys are unique.
class JsonValue {
public:
    enum class Type : std::uint8_t { Null, Boolean, Number, String, Array, Object };

    [[nodiscard]] static JsonValue null(JsonPosition position);
    [[nodiscard]] static JsonValue boolean(bool value, JsonPosition position);
    // literal: the number as written, kept so that large integers stay exact.
    [[nodiscard]] static JsonValue number(std::string literal, double value, JsonPosition position);
    [[nodiscard]] static JsonValue string(std::string value, JsonPosition position);
    [[nodiscard]] static JsonValue array(std::vector<JsonValue> items, JsonPosition position);
    [[nodiscard]] static JsonValue object(std::vector<JsonMember> members, JsonPosition position);

    [[nodiscard]] Type type() const { return type_; }
    [[nodiscard]] JsonPosition position() const { return position_; }
    [[nodiscard]] bool is(Type type) const { return type_ == type; }

    // Each reads its own type only (a false, 0 or empty value otherwise).
    [[nodiscard]] bool asBoolean() const { return boolean_; }
    [[nodiscard]] double asNumber() const { return number_; }
    // A number written as a plain non-negative integer (no sign, fraction or exponent) that
    // fits; none otherwise.
    [[nodiscard]] std::optional<std::uint64_t> asUnsigned() const;
    [[nodiscard]] const std::string& asString() const { return text_; }
    [[nodiscard]] const std::vector<JsonValue>& items() const { return items_; }
    [[nodiscard]] const std::vector<JsonMember>& members() const { return members_; }
    // The member's value, nullptr when the object has no such key (or this is no object).
    [[nodiscard]] const JsonValue* find(std::string_view key) const;

    // "null", "a boolean", "a number", "a text", "a list", "an object".
    [[nodiscard]] static std::string_view typeName(Type type);

private:
    Type type_ = Type::Null;
    JsonPosition position_;
    bool boolean_ = false;
    double number_ = 0.0;
    std::string text_; // a string's value, or a number's literal
    std::vector<JsonValue> items_;
    std::vector<JsonMember> members_;
};

struct JsonMember {
    std::string key;
    JsonPosition keyPosition;
    JsonValue value;
};

} // namespace tov

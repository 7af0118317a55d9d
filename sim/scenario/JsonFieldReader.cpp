#include "sim/scenario/JsonFieldReader.h"

#include <charconv>
#include <cmath>

namespace tov {

void failAt(const JsonValue& value, std::string message) {
    throw JsonReadError{value.position(), std::move(message)};
}

JsonObjectReader::JsonObjectReader(const JsonValue& object, std::string what)
    : object_(object), what_(std::move(what)) {
    if (!object.is(JsonValue::Type::Object)) {
        failAt(object, what_ + " must be an object, not " + std::string(JsonValue::typeName(object.type())));
    }
}

const JsonValue* JsonObjectReader::optional(std::string_view key) {
    asked_.emplace(key);
    return object_.find(key);
}

const JsonValue& JsonObjectReader::required(std::string_view key) {
    const JsonValue* value = optional(key);
    if (value == nullptr) {
        failAt(object_, what_ + " needs \"" + std::string(key) + "\"");
    }
    return *value;
}

bool JsonObjectReader::has(std::string_view key) {
    return optional(key) != nullptr;
}

void JsonObjectReader::finish() const {
    for (const JsonMember& member : object_.members()) {
        if (!asked_.contains(member.key)) {
            throw JsonReadError{member.keyPosition, "unknown key \"" + member.key + "\" in " + what_};
        }
    }
}

std::string readText(const JsonValue& value, std::string_view what) {
    if (!value.is(JsonValue::Type::String)) {
        failAt(value, std::string(what) + " must be a text");
    }
    return value.asString();
}

bool readFlag(const JsonValue& value, std::string_view what) {
    if (!value.is(JsonValue::Type::Boolean)) {
        failAt(value, std::string(what) + " must be true or false");
    }
    return value.asBoolean();
}

double readSeconds(const JsonValue& value, std::string_view what) {
    if (!value.is(JsonValue::Type::Number) || !(value.asNumber() >= 0.0) ||
        !std::isfinite(value.asNumber())) {
        failAt(value, std::string(what) + " must be a number of 0 or more");
    }
    return value.asNumber();
}

std::uint64_t readUnsigned(const JsonValue& value, std::uint64_t max, std::string_view what) {
    std::optional<std::uint64_t> number;
    if (value.is(JsonValue::Type::Number)) {
        number = value.asUnsigned();
    } else if (value.is(JsonValue::Type::String)) {
        const std::string& text = value.asString();
        std::uint64_t parsed = 0;
        if (text.size() > 2 && text.starts_with("0x")) {
            const auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), parsed, 16);
            if (error == std::errc{} && end == text.data() + text.size()) {
                number = parsed;
            }
        }
    }
    if (!number || *number > max) {
        failAt(value, std::string(what) + " must be a whole number from 0 to " + std::to_string(max) +
                          " (or hex digits after \"0x\" in a text)");
    }
    return *number;
}

const std::vector<JsonValue>& readList(const JsonValue& value, std::string_view what) {
    if (!value.is(JsonValue::Type::Array)) {
        failAt(value, std::string(what) + " must be a list");
    }
    return value.items();
}

} // namespace tov

/*
 * Reads typed fields out of a parsed JSON tree, reporting each fault by throwing JsonReadError
 * with the address of the value at fault, so the caller can look its position up in the
 * JsonDocument. JsonObjectReader keeps every key asked for, whether found or not; finish must come
 * after all the asking, and it refuses the first member whose key was never asked for, at that
 * key. The free readers each check one kind of value and return it converted.
 */
#include "sim/scenario/JsonFieldReader.h"

#include <charconv>

namespace tov {

namespace {

// "null", "a boolean", "a number", "a text", "a list", "an object".
std::string_view typeName(const Json& value) {
    // Binary and discarded values fall through to "?".
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::string:
        return "a text";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    return "?";
}

} // namespace

// atKey is false, so the position reported is where the value itself starts.
void failAt(const Json& value, std::string message) {
    throw JsonReadError{&value, false, std::move(message)};
}

JsonObjectReader::JsonObjectReader(const Json& object, std::string what)
    : object_(object), what_(std::move(what)) {
    // Checked at construction, so optional, required and finish can rely on object_ being an
    // object.
    if (!object.is_object()) {
        failAt(object, what_ + " must be an object, not " + std::string(typeName(object)));
    }
}

const Json* JsonObjectReader::optional(std::string_view key) {
    // The key counts as asked for even when it is missing, so a later finish accepts it either
    // way.
    asked_.emplace(key);
    const auto found = object_.find(key);
    return found == object_.end() ? nullptr : &*found;
}

const Json& JsonObjectReader::required(std::string_view key) {
    const Json* value = optional(key);
    if (value == nullptr) {
        // A missing key has no place of its own, so the error points at the object that lacks it.
        failAt(object_, what_ + " needs \"" + std::string(key) + "\"");
    }
    return *value;
}

bool JsonObjectReader::has(std::string_view key) {
    return optional(key) != nullptr;
}

void JsonObjectReader::finish() const {
    // Members come in text order, so the first unknown key written is the one reported, at its key
    // (atKey true).
    for (const auto& member : object_.items()) {
        if (!asked_.contains(member.key())) {
            throw JsonReadError{&member.value(), true, "unknown key \"" + member.key() + "\" in " + what_};
        }
    }
}

std::string readText(const Json& value, std::string_view what) {
    if (!value.is_string()) {
        failAt(value, std::string(what) + " must be a text");
    }
    return value.get<std::string>();
}

bool readFlag(const Json& value, std::string_view what) {
    if (!value.is_boolean()) {
        failAt(value, std::string(what) + " must be true or false");
    }
    return value.get<bool>();
}

// The parser refuses numbers out of the range of a double, so every number is finite.
double readSeconds(const Json& value, std::string_view what) {
    // The negated comparison also refuses NaN; -1 fails, while 0 and 0.5 pass.
    if (!value.is_number() || !(value.get<double>() >= 0.0)) {
        failAt(value, std::string(what) + " must be a number of 0 or more");
    }
    return value.get<double>();
}

// Written as a plain non-negative integer that fits, the parser gives an unsigned number; with a
// sign, fraction or exponent, or too large, another kind.
std::uint64_t readUnsigned(const Json& value, std::uint64_t max, std::string_view what) {
    std::optional<std::uint64_t> number;
    // A value such as 3.0 or -3 is another number kind, so it falls through and is refused.
    if (value.is_number_unsigned()) {
        number = value.get<std::uint64_t>();
    } else if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        std::uint64_t parsed = 0;
        // The size test needs at least one digit after the prefix, so "0x" alone is refused;
        // "0x1F" reads 31. Only a lower-case "0x" prefix is taken.
        if (text.size() > 2 && text.starts_with("0x")) {
            const auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), parsed, 16);
            // The whole text must be digits: "0x1G" stops at G and is refused; a value too large
            // for 64 bits sets an error code and is refused too.
            if (error == std::errc{} && end == text.data() + text.size()) {
                number = parsed;
            }
        }
    }
    // The upper bound is inclusive: with max 15, "0xF" passes and "0x10" (16) fails.
    if (!number || *number > max) {
        failAt(value, std::string(what) + " must be a whole number from 0 to " + std::to_string(max) +
                          " (or hex digits after \"0x\" in a text)");
    }
    return *number;
}

const Json& readList(const Json& value, std::string_view what) {
    if (!value.is_array()) {
        failAt(value, std::string(what) + " must be a list");
    }
    return value;
}

} // namespace tov

#pragma once

#include "sim/NameTable.h"
#include "sim/scenario/JsonDocument.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace tov {

// Thrown by the readers below, to be caught at the boundary of a document reader and turned
// into its error result; it never leaves such a reader.
struct JsonReadError {
    const Json* value = nullptr; // the value at fault, in the document being read
    bool atKey = false;          // the fault is in the key of that (member) value
    std::string message;

    [[nodiscard]] JsonError in(const JsonDocument& document) const {
        return {atKey ? document.keyPositionOf(*value) : document.positionOf(*value), message};
    }
};

[[noreturn]] void failAt(const Json& value, std::string message);

// Reads the members of one object strictly: every key must be asked for before finish(),
// so that a misspelt key is an error at its position.
class JsonObjectReader {
public:
    // what names the object in messages ("printer 2", "the data section").
    JsonObjectReader(const Json& object, std::string what);

    [[nodiscard]] const Json* optional(std::string_view key);
    [[nodiscard]] const Json& required(std::string_view key);
    // True when the key is there (and counts it as asked for).
    [[nodiscard]] bool has(std::string_view key);
    void finish() const;

private:
    const Json& object_;
    std::string what_;
    std::set<std::string, std::less<>> asked_;
};

// Typed values; `what` names the value in messages (usually the key in quotes).
[[nodiscard]] std::string readText(const Json& value, std::string_view what);
[[nodiscard]] bool readFlag(const Json& value, std::string_view what);
// A finite number of 0 or more.
[[nodiscard]] double readSeconds(const Json& value, std::string_view what);
// A plain integer, or a text of hex digits after "0x" (for IDs and addresses), at most max.
[[nodiscard]] std::uint64_t readUnsigned(const Json& value, std::uint64_t max, std::string_view what);
// A list; its items are the values of the returned array.
[[nodiscard]] const Json& readList(const Json& value, std::string_view what);

// One of the names of a table.
template <class Value, std::size_t N>
[[nodiscard]] Value readName(const Json& value, const NameTable<Value, N>& names, std::string_view what) {
    std::string choices;
    for (const auto& [entry, name] : names) {
        choices += (choices.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    }
    if (value.is_string()) {
        if (const std::optional<Value> found = valueIn(names, value.get_ref<const std::string&>())) {
            return *found;
        }
    }
    failAt(value, std::string(what) + " must be one of " + choices);
}

} // namespace tov

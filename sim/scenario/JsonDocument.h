#pragma once

#include "sim/scenario/JsonError.h"
#include "sim/scenario/JsonPosition.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace tov {

// Objects keep their members in document order, so that a reader meets them as they are written.
using Json = nlohmann::ordered_json;

struct JsonParseResult;

// A JSON text read strictly, with the place of every value and key in it, so that a reader of
// the document can say where a wrong value stands.
class JsonDocument {
public:
    // Strict JSON (RFC 8259): one value, white space around it only; no comments, trailing commas,
    // single quotes, leading zeros, NaN, infinities or byte order mark; strings must be valid
    // UTF-8 without raw control characters, with paired \u surrogates. Keys repeated in one object
    // are refused, and so is nesting deeper than kMaxDepth.
    static constexpr std::size_t kMaxDepth = 100;
    [[nodiscard]] static JsonParseResult parse(std::string_view text);

    [[nodiscard]] const Json& root() const { return *root_; }
    // Where a value of this document starts.
    [[nodiscard]] JsonPosition positionOf(const Json& value) const;
    // Where the key of a member's value stands.
    [[nodiscard]] JsonPosition keyPositionOf(const Json& memberValue) const;

private:
    struct Place {
        JsonPosition value;
        JsonPosition key;
    };

    JsonDocument() = default;

    // On the heap, so that the addresses of its values outlive a move of the document.
    std::unique_ptr<Json> root_;
    std::unordered_map<const Json*, Place> places_;
};

struct JsonParseResult {
    std::optional<JsonDocument> document;
    JsonError error; // when there is no document
};

} // namespace tov

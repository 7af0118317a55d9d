/*
 * Parses JSON text with the library's ordered parser while an EventTrail follows each parse event,
 * so that the place of every value and key is recorded and repeated keys and deep nesting are
 * refused. A Refusal thrown from the event callback ends the parse with its own error. A library
 * exception is replaced by the first fault findSyntaxFault finds from where the trail stopped,
 * phrased as JsonParser phrases it. On success, parse walks the finished tree in the same order
 * the events came, pairing each node's address with the next recorded value position and each
 * member with the next key position.
 */
#include "sim/scenario/JsonDocument.h"

#include "sim/scenario/JsonSyntaxFault.h"

#include <set>
#include <vector>

namespace tov {

namespace {

using Event = Json::parse_event_t;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A fault that the parser itself lets pass, thrown out of it from the event callback.
struct Refusal {
    // Carries a finished position and message; parse catches Refusal before Json::exception, so
    // this error is returned as it is and never passes through faultOf.
    JsonError error;
};

// Follows the parser's events along the text: records where each value and key starts (in the
// order of the document), refuses repeated keys and deep nesting, and knows what the grammar
// expected when the parser stops at a fault.
class EventTrail {
public:
    explicit EventTrail(std::string_view text) : cursor_(text) {}

    // The cursor moves along with the events: it skips to the token of this event, keeps that
    // start as the event's position, then steps over the token. Returning true keeps every value
    // in the tree.
    bool follow(int depth, Event event, const Json& parsed) {
        cursor_.skipToToken();
        const JsonTextCursor start = cursor_;
        switch (event) {
        case Event::object_start:
        case Event::array_start:
            // Throwing from the callback is the only way to stop the library parser here; the
            // Refusal passes out of Json::parse to the catch in parse.
            if (static_cast<std::size_t>(depth) >= JsonDocument::kMaxDepth) {
                throw Refusal{{start.position(),
                               "nesting deeper than " + std::to_string(JsonDocument::kMaxDepth) + " levels"}};
            }
            // A container's place is its opening bracket, recorded before any of its items, which
            // matches the order in which place visits a container and then its contents.
            values_.push_back(start.position());
            // Each open container gets its own empty key set, so a key is compared only with the
            // other keys of the same object; the set goes when its end event pops it.
            open_.push_back({event == Event::object_start, {}});
            break;
        case Event::object_end:
        case Event::array_end:
            open_.pop_back();
            break;
        case Event::key: {
            const auto& key = parsed.get_ref<const std::string&>();
            // insert reports false when the key is already in the innermost object, so in
            // {"a":1,"a":2} the second "a" is refused at its own position.
            if (!open_.back().keys.insert(key).second) {
                throw Refusal{{start.position(), "key \"" + key + "\" appears twice in one object"}};
            }
            // Only keys are stored here, in text order; place takes them one per object member, in
            // the same order.
            keys_.push_back(start.position());
            break;
        }
        case Event::value:
            values_.push_back(start.position());
            break;
        }
        cursor_.skipToken();
        last_ = event;
        // Kept only right after a number, so findSyntaxFault can tell that a parser stopping at
        // "01" after "0" was refusing a leading zero.
        lastNumber_ = event == Event::value && parsed.is_number() ? std::optional(start) : std::nullopt;
        return true;
    }

    // cursor_ stands just after the last token the parser accepted; the scan starts there with
    // what the grammar expected next, and the parser's own text is used only when the scan finds
    // nothing.
    [[nodiscard]] JsonError faultOf(const Json::exception& refusal) const {
        if (std::optional<JsonError> fault = findSyntaxFault(cursor_, expectation(), lastNumber_)) {
            return *fault;
        }
        return {cursor_.position(), refusal.what()};
    }

    [[nodiscard]] const std::vector<JsonPosition>& values() const { return values_; }
    [[nodiscard]] const std::vector<JsonPosition>& keys() const { return keys_; }

private:
    struct OpenContainer {
        bool isObject = false;
        std::set<std::string, std::less<>> keys;
    };

    // Derived from the last event: none yet wants a value, '{' wants a key, a key wants ':', and
    // after a finished value the innermost open container decides. Example: in "[1 2]" the last
    // event is the value 1 inside an array, giving ItemEnd.
    [[nodiscard]] JsonExpectation expectation() const {
        if (!last_) {
            return JsonExpectation::Value;
        }
        switch (*last_) {
        case Event::object_start:
            return JsonExpectation::Key;
        case Event::array_start:
            return JsonExpectation::Value;
        case Event::key:
            return JsonExpectation::Colon;
        case Event::object_end:
        case Event::array_end:
        case Event::value:
            break;
        }
        if (open_.empty()) {
            return JsonExpectation::End;
        }
        return open_.back().isObject ? JsonExpectation::MemberEnd : JsonExpectation::ItemEnd;
    }

    // Always just past the last token handed to follow.
    JsonTextCursor cursor_;
    std::optional<Event> last_;
    std::optional<JsonTextCursor> lastNumber_;
    // Stack of containers still open, innermost last.
    std::vector<OpenContainer> open_;
    std::vector<JsonPosition> values_;
    std::vector<JsonPosition> keys_;
};

} // namespace

JsonParseResult JsonDocument::parse(std::string_view text) {
    // The check runs before the parser sees the text, so a byte order mark can only be refused
    // here, with the message any stray byte at the start would get.
    if (text.starts_with(kByteOrderMark)) {
        // The parser passes over a byte order mark; we refuse it like any other stray byte.
        return {std::nullopt, *findSyntaxFault(JsonTextCursor(text), JsonExpectation::Value, std::nullopt)};
    }
    EventTrail trail(text);
    JsonDocument document;
    try {
        // The root lives on the heap, so the node addresses used as keys in places_ stay valid
        // when the document is moved into the result.
        document.root_ = std::make_unique<Json>(Json::parse(
            text.begin(), text.end(),
            [&trail](int depth, Event event, Json& parsed) { return trail.follow(depth, event, parsed); }));
    } catch (const Refusal& refusal) {
        return {std::nullopt, refusal.error};
    } catch (const Json::exception& refusal) {
        // Only a library exception reaches here; the trail is left where the parser stopped, which
        // is what faultOf needs.
        return {std::nullopt, trail.faultOf(refusal)};
    }
    // The values and keys in document order, as the events came.
    auto value = trail.values().begin();
    auto key = trail.keys().begin();
    // Recursive through self, visiting each node before its children and object members in stored
    // order; ordered_json keeps that order and repeated keys are refused, so the walk matches the
    // event order, taking one value position per node and one key position per member.
    const auto place = [&](const auto& self, const Json& json) -> void {
        document.places_[&json].value = *value++;
        if (json.is_object()) {
            for (const auto& member : json.items()) {
                document.places_[&member.value()].key = *key++;
                self(self, member.value());
            }
        } else if (json.is_array()) {
            for (const Json& item : json) {
                self(self, item);
            }
        }
    };
    // The walk starts at the root, whose value position is the first recorded one.
    place(place, *document.root_);
    return {std::move(document), {}};
}

// at throws std::out_of_range for a value that is not a node of this document.
JsonPosition JsonDocument::positionOf(const Json& value) const {
    return places_.at(&value).value;
}

JsonPosition JsonDocument::keyPositionOf(const Json& memberValue) const {
    return places_.at(&memberValue).key;
}

} // namespace tov

/*
 * Parses strict JSON by recursive descent into a JsonValue tree, each value carrying the position
 * where it starts. The Parser walks text_ by byte index at_ and keeps position_ as the matching
 * line and column, so every step must go through advance. Any fault throws a Failure with a
 * position and message, which parseJson turns into the error of its result. document reads one
 * value with white space around it and refuses anything after it.
 */
#include "sim/scenario/JsonParser.h"

#include "text/Hex.h"
#include "text/Utf8.h"

#include <charconv>
#include <cmath>

namespace tov {

namespace {

// Internal throw type; it never leaves parseJson.
struct Failure {
    JsonPosition position;
    std::string message;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A UTF-8 continuation byte has the bit pattern 10xxxxxx.
bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) == 0x80U;
}

// Encodes one code point in 1 to 4 bytes by its size. Example: U+00E9 gives 0xC0|(0xE9>>6) = 0xC3,
// then 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& out, char32_t codePoint) {
    const auto byte = [](std::uint32_t bits) { return static_cast<char>(static_cast<unsigned char>(bits)); };
    const auto value = static_cast<std::uint32_t>(codePoint);
    if (value < 0x80U) {
        out += byte(value);
    } else if (value < 0x800U) {
        out += byte(0xC0U | (value >> 6U));
        out += byte(0x80U | (value & 0x3FU));
    } else if (value < 0x10000U) {
        out += byte(0xE0U | (value >> 12U));
        out += byte(0x80U | ((value >> 6U) & 0x3FU));
        out += byte(0x80U | (value & 0x3FU));
    } else {
        out += byte(0xF0U | (value >> 18U));
        out += byte(0x80U | ((value >> 12U) & 0x3FU));
        out += byte(0x80U | ((value >> 6U) & 0x3FU));
        out += byte(0x80U | (value & 0x3FU));
    }
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    JsonValue document() {
        skipSpace();
        JsonValue value = parseValue(0);
        skipSpace();
        if (!atEnd()) {
            fail("unexpected " + describe() + " after the value");
        }
        return value;
    }

private:
    [[nodiscard]] bool atEnd() const { return at_ >= text_.size(); }
    // Only valid when not atEnd; every caller tests atEnd first or knows a byte is there.
    [[nodiscard]] char peek() const { return text_[at_]; }

    // fail reports where the parser stands now; failAt reports an earlier place, such as the start
    // of a number or escape.
    [[noreturn]] void fail(std::string message) const { throw Failure{position_, std::move(message)}; }
    [[noreturn]] void failAt(JsonPosition position, std::string message) const {
        throw Failure{position, std::move(message)};
    }

    // What stands at the current position, for a message.
    [[nodiscard]] std::string describe() const {
        if (atEnd()) {
            return "end of input";
        }
        const auto byte = static_cast<unsigned char>(peek());
        if (byte >= 0x20 && byte < 0x7F) {
            return std::string("character '") + peek() + "'";
        }
        return "byte " + hexNumber(byte, 2);
    }

    // Columns count characters: the continuation bytes of a UTF-8 sequence don't move them.
    void advance(std::size_t bytes = 1) {
        // A newline moves to column 1 of the next line; each lead or single byte adds one column,
        // so the two bytes of an é move it by one. Stops at the end of the text even when asked
        // for more bytes.
        for (std::size_t i = 0; i < bytes && !atEnd(); ++i, ++at_) {
            if (peek() == '\n') {
                ++position_.line;
                position_.column = 1;
            } else if (!isContinuation(peek())) {
                ++position_.column;
            }
        }
    }

    void skipSpace() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
            advance();
        }
    }

    // On a mismatch nothing is consumed and the message names what was wanted and what was found.
    void expect(char c, std::string_view what) {
        if (atEnd() || peek() != c) {
            fail("expected " + std::string(what) + ", found " + describe());
        }
        advance();
    }

    // depth counts open containers: each container is parsed at one more than its parent, so the
    // outermost array is 1 and a 101st nested level is refused by checkDepth.
    JsonValue parseValue(std::size_t depth) {
        if (atEnd()) {
            fail("expected a value, found end of input");
        }
        switch (peek()) {
        case '{':
            return parseObject(depth + 1);
        case '[':
            return parseArray(depth + 1);
        case '"': {
            const JsonPosition start = position_;
            // The start is taken before parseString moves past the opening quote.
            return JsonValue::string(parseString(), start);
        }
        case 't':
            // The JsonValue argument is built before the call, so it holds the position of the
            // first letter.
            return parseLiteral("true", JsonValue::boolean(true, position_));
        case 'f':
            return parseLiteral("false", JsonValue::boolean(false, position_));
        case 'n':
            return parseLiteral("null", JsonValue::null(position_));
        default:
            if (peek() == '-' || isDigit(peek())) {
                return parseNumber();
            }
            fail("expected a value, found " + describe());
        }
    }

    JsonValue parseLiteral(std::string_view word, JsonValue value) {
        // substr stops at the end of the text, so a short rest such as "tr" just fails to match.
        // Only the word is checked: in "trueX" the X is refused later, by whatever follows the
        // value.
        if (text_.substr(at_, word.size()) != word) {
            fail("unknown word; expected a value (true, false and null are written in lower case)");
        }
        advance(word.size());
        return value;
    }

    void checkDepth(std::size_t depth) const {
        if (depth > kMaxJsonDepth) {
            fail("nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        }
    }

    JsonValue parseObject(std::size_t depth) {
        checkDepth(depth);
        const JsonPosition start = position_;
        advance(); // {
        std::vector<JsonMember> members;
        skipSpace();
        // The empty object is handled apart, so inside the loop a key is always required and a
        // trailing comma as in {"a":1,} fails with "expected a key in double quotes".
        if (!atEnd() && peek() == '}') {
            advance();
            return JsonValue::object(std::move(members), start);
        }
        while (true) {
            skipSpace();
            if (atEnd() || peek() != '"') {
                fail("expected a key in double quotes, found " + describe());
            }
            const JsonPosition keyPosition = position_;
            std::string key = parseString();
            // Each new key is compared with every earlier member; the fault is placed at the
            // second key.
            for (const JsonMember& member : members) {
                if (member.key == key) {
                    failAt(keyPosition, "key \"" + key + "\" appears twice in one object");
                }
            }
            skipSpace();
            expect(':', "':' after the key");
            skipSpace();
            // Items share the object's depth; only a nested container adds one.
            JsonValue value = parseValue(depth);
            members.push_back({std::move(key), keyPosition, std::move(value)});
            skipSpace();
            if (!atEnd() && peek() == ',') {
                advance();
                continue;
            }
            expect('}', "',' or '}' after a member");
            return JsonValue::object(std::move(members), start);
        }
    }

    JsonValue parseArray(std::size_t depth) {
        checkDepth(depth);
        const JsonPosition start = position_;
        advance(); // [
        std::vector<JsonValue> items;
        skipSpace();
        // As with objects, after a comma a value is required, so [1,] fails at ']' with "expected
        // a value".
        if (!atEnd() && peek() == ']') {
            advance();
            return JsonValue::array(std::move(items), start);
        }
        while (true) {
            skipSpace();
            items.push_back(parseValue(depth));
            skipSpace();
            if (!atEnd() && peek() == ',') {
                advance();
                continue;
            }
            expect(']', "',' or ']' after an item");
            return JsonValue::array(std::move(items), start);
        }
    }

    // Checks the grammar first, then converts the literal text. Examples: "-" fails with "expected
    // digits"; "01" fails at its start; "1." and "1e" fail for missing digits.
    JsonValue parseNumber() {
        const JsonPosition start = position_;
        const std::size_t begin = at_;
        const auto digits = [this] {
            const std::size_t from = at_;
            while (!atEnd() && isDigit(peek())) {
                advance();
            }
            return at_ - from;
        };
        if (peek() == '-') {
            advance();
        }
        if (!atEnd() && peek() == '0') {
            advance();
            if (!atEnd() && isDigit(peek())) {
                failAt(start, "a number must not start with 0");
            }
        } else if (digits() == 0) {
            fail("expected digits, found " + describe());
        }
        if (!atEnd() && peek() == '.') {
            advance();
            if (digits() == 0) {
                fail("expected digits after the decimal point, found " + describe());
            }
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            advance();
            if (!atEnd() && (peek() == '+' || peek() == '-')) {
                advance();
            }
            if (digits() == 0) {
                fail("expected digits in the exponent, found " + describe());
            }
        }
        // The literal text is kept in the JsonValue next to its double.
        std::string literal(text_.substr(begin, at_ - begin));
        double value = 0.0;
        const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
        // A well formed number that does not fit a double is refused here; "1e400" gives "number
        // 1e400 is out of range", placed at its first character.
        if (error != std::errc{} || end != literal.data() + literal.size() || !std::isfinite(value)) {
            failAt(start, "number " + literal + " is out of range");
        }
        return JsonValue::number(std::move(literal), value, start);
    }

    // Called with the cursor on the opening quote; returns the decoded content and leaves the
    // cursor after the closing quote. The caller keeps the start position.
    std::string parseString() {
        advance(); // "
        std::string out;
        while (true) {
            if (atEnd()) {
                fail("text not closed by '\"' before the end of input");
            }
            const auto byte = static_cast<unsigned char>(peek());
            if (byte == '"') {
                advance();
                return out;
            }
            // Raw bytes below 0x20 are refused; they may only appear as escapes.
            if (byte < 0x20) {
                fail("control character in a text (write it as an escape such as \\n)");
            }
            if (byte == '\\') {
                parseEscape(out);
                continue;
            }
            // A zero length is treated as a byte that starts no valid UTF-8 sequence; a good
            // sequence is copied whole.
            const std::size_t length = utf8SequenceLength(text_.substr(at_));
            if (length == 0) {
                fail("text is not valid UTF-8");
            }
            out.append(text_.substr(at_, length));
            advance(length);
        }
    }

    void parseEscape(std::string& out) {
        const JsonPosition start = position_;
        advance(); // backslash
        if (atEnd()) {
            fail("text not closed by '\"' before the end of input");
        }
        const char c = peek();
        advance();
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out += c;
            return;
        case 'b':
            out += '\b';
            return;
        case 'f':
            out += '\f';
            return;
        case 'n':
            out += '\n';
            return;
        case 'r':
            out += '\r';
            return;
        case 't':
            out += '\t';
            return;
        case 'u':
            break;
        default:
            failAt(start, std::string("unknown escape \\") + c);
        }
        char32_t codePoint = hexQuad(start);
        // A low half on its own is refused; it is accepted only as the second half read below.
        if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
            failAt(start, "\\u escape of a low surrogate without a high one before it");
        }
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            if (text_.substr(at_, 2) != "\\u") {
                failAt(start, "\\u escape of a high surrogate without a low one after it");
            }
            const JsonPosition second = position_;
            advance(2);
            const char32_t low = hexQuad(second);
            if (low < 0xDC00 || low > 0xDFFF) {
                failAt(start, "\\u escape of a high surrogate without a low one after it");
            }
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10U) + (low - 0xDC00);
        }
        appendUtf8(out, codePoint);
    }

    // Reads exactly four hex digits in either case into a value up to 0xFFFF. At the end of the
    // text c is '\0', which is no hex digit, so a short escape fails at the escape's position.
    char32_t hexQuad(JsonPosition escape) {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint32_t digit = 0;
            const char c = atEnd() ? '\0' : peek();
            if (isDigit(c)) {
                digit = static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                failAt(escape, "\\u must be followed by four hex digits");
            }
            value = value << 4U | digit;
            advance();
        }
        return static_cast<char32_t>(value);
    }

    std::string_view text_;
    // Byte index into text_; position_ is kept in step with it by advance.
    std::size_t at_ = 0;
    JsonPosition position_;
};

} // namespace

std::string JsonError::text() const {
    return "line " + std::to_string(position.line) + ", column " + std::to_string(position.column) + ": " +
           message;
}

// A Parser is used once per call: it holds the cursor state of one parse.
JsonParseResult parseJson(std::string_view text) {
    try {
        return {Parser(text).document(), {}};
    } catch (const Failure& failure) {
        return {std::nullopt, {failure.position, failure.message}};
    }
}

} // namespace tov

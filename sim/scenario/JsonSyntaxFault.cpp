/*
 * Finds the first fault in a JSON text after a library parser has refused it, starting just after
 * the last token the parser accepted and using the same messages JsonParser uses. findSyntaxFault
 * chooses a check from what the grammar expected there; each helper scans one piece of the grammar
 * with its own copy of a JsonTextCursor and returns an error, or nullopt when that piece is well
 * formed. A nullopt from findSyntaxFault means nothing was found there, and the caller keeps the
 * parser's own message.
 */
#include "sim/scenario/JsonSyntaxFault.h"

#include "text/Hex.h"
#include "text/Utf8.h"

#include <charconv>

namespace tov {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool at(const JsonTextCursor& cursor, char c) {
    return !cursor.atEnd() && cursor.peek() == c;
}

// What stands at the cursor, for a message.
std::string describe(const JsonTextCursor& cursor) {
    if (cursor.atEnd()) {
        return "end of input";
    }
    const auto byte = static_cast<unsigned char>(cursor.peek());
    if (byte >= 0x20 && byte < 0x7F) {
        return std::string("character '") + cursor.peek() + "'";
    }
    return "byte " + hexNumber(byte, 2);
}

// The fault is placed where the scan stopped, naming what stands there.
JsonError expected(const JsonTextCursor& cursor, const std::string& what) {
    return {cursor.position(), "expected " + what + ", found " + describe(cursor)};
}

// Returns whether at least one digit was passed, which each part of a number needs.
bool skipDigits(JsonTextCursor& cursor) {
    bool any = false;
    while (!cursor.atEnd() && isDigit(cursor.peek())) {
        cursor.advance();
        any = true;
    }
    return any;
}

// The four hex digits of a \u escape.
std::optional<char32_t> hexQuad(JsonTextCursor& cursor) {
    // Takes up to four characters and needs all four to be hex digits: "12G4" stops at G and
    // fails, as does a text that ends early. The cursor moves only on success; four digits always
    // fit in 16 bits.
    const std::string_view digits = cursor.rest().substr(0, 4);
    std::uint16_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.size() != 4 || error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    cursor.advance(4);
    return value;
}

JsonError notClosed(const JsonTextCursor& cursor) {
    return {cursor.position(), "text not closed by '\"' before the end of input"};
}

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The escape at the cursor's backslash; moves past it when it is good.
std::optional<JsonError> escapeFault(JsonTextCursor& cursor) {
    // Faults are placed at the backslash, as in JsonParser.
    const JsonTextCursor start = cursor;
    cursor.advance();
    if (cursor.atEnd()) {
        return notClosed(cursor);
    }
    const char c = cursor.peek();
    cursor.advance();
    // The simple escapes need nothing more.
    if (std::string_view("\"\\/bfnrt").find(c) != std::string_view::npos) {
        return std::nullopt;
    }
    if (c != 'u') {
        return JsonError{start.position(), std::string("unknown escape \\") + c};
    }
    const JsonError noHexDigits{start.position(), "\\u must be followed by four hex digits"};
    const JsonError noLow{start.position(), "\\u escape of a high surrogate without a low one after it"};
    const std::optional<char32_t> first = hexQuad(cursor);
    if (!first) {
        return noHexDigits;
    }
    if (isLowSurrogate(*first)) {
        return JsonError{start.position(), "\\u escape of a low surrogate without a high one before it"};
    }
    if (!isHighSurrogate(*first)) {
        return std::nullopt;
    }
    if (!cursor.rest().starts_with("\\u")) {
        return noLow;
    }
    const JsonTextCursor second = cursor;
    cursor.advance(2);
    const std::optional<char32_t> low = hexQuad(cursor);
    if (!low) {
        // Missing digits in the second escape are placed at that second backslash, not at the
        // first.
        return JsonError{second.position(), noHexDigits.message};
    }
    if (!isLowSurrogate(*low)) {
        return noLow;
    }
    return std::nullopt;
}

// Takes the cursor by value, so the caller's cursor stays on the opening quote; it walks to the
// closing quote, returning nullopt when the whole text is good.
std::optional<JsonError> stringFault(JsonTextCursor cursor) {
    cursor.advance(); // "
    while (true) {
        if (cursor.atEnd()) {
            return notClosed(cursor);
        }
        const auto byte = static_cast<unsigned char>(cursor.peek());
        if (byte == '"') {
            return std::nullopt;
        }
        if (byte < 0x20) {
            return JsonError{cursor.position(), "control character in a text (write it as an escape such as \\n)"};
        }
        if (byte == '\\') {
            if (std::optional<JsonError> fault = escapeFault(cursor)) {
                return fault;
            }
            continue;
        }
        const std::size_t length = utf8SequenceLength(cursor.rest());
        if (length == 0) {
            return JsonError{cursor.position(), "text is not valid UTF-8"};
        }
        cursor.advance(length);
    }
}

// A number that is well formed can only have been refused for its size.
JsonError numberFault(JsonTextCursor cursor) {
    const JsonTextCursor start = cursor;
    if (at(cursor, '-')) {
        cursor.advance();
    }
    if (at(cursor, '0')) {
        cursor.advance();
    } else if (!skipDigits(cursor)) {
        return expected(cursor, "digits");
    }
    if (at(cursor, '.')) {
        cursor.advance();
        if (!skipDigits(cursor)) {
            return expected(cursor, "digits after the decimal point");
        }
    }
    if (at(cursor, 'e') || at(cursor, 'E')) {
        cursor.advance();
        if (at(cursor, '+') || at(cursor, '-')) {
            cursor.advance();
        }
        if (!skipDigits(cursor)) {
            return expected(cursor, "digits in the exponent");
        }
    }
    // Reached only when every part of the grammar held. Example: "1e400" passes all the steps and
    // is reported as out of range, with the text from its start to where the scan stopped.
    return {start.position(), "number " + std::string(start.textUpTo(cursor)) + " is out of range"};
}

std::optional<JsonError> valueFault(const JsonTextCursor& cursor) {
    if (cursor.atEnd()) {
        return expected(cursor, "a value");
    }
    const char c = cursor.peek();
    if (c == '"') {
        return stringFault(cursor);
    }
    if (c == 't' || c == 'f' || c == 'n') {
        // Only the prefix is compared, so "nul" or "True" fails, while "trueX" passes here.
        for (const std::string_view word : {"true", "false", "null"}) {
            if (cursor.rest().starts_with(word)) {
                return std::nullopt;
            }
        }
        return JsonError{cursor.position(),
                         "unknown word; expected a value (true, false and null are written in lower case)"};
    }
    if (c == '-' || isDigit(c)) {
        return numberFault(cursor);
    }
    if (c == '{' || c == '[') {
        // An opening bracket is a good start of a value at this point.
        return std::nullopt;
    }
    return expected(cursor, "a value");
}

std::optional<JsonError> keyFault(const JsonTextCursor& cursor) {
    if (!at(cursor, '"')) {
        return expected(cursor, "a key in double quotes");
    }
    return stringFault(cursor);
}

// After a separator the grammar wants a value or a key; otherwise it wanted the separator.
std::optional<JsonError> afterSeparator(JsonTextCursor cursor, char separator, bool key, const std::string& what) {
    if (!at(cursor, separator)) {
        return expected(cursor, what);
    }
    cursor.advance();
    cursor.skipSpace();
    return key ? keyFault(cursor) : valueFault(cursor);
}

} // namespace

std::optional<JsonError> findSyntaxFault(JsonTextCursor afterLastToken, JsonExpectation expected,
                                         const std::optional<JsonTextCursor>& lastNumber) {
    // The parser ends a number at a leading 0 and then refuses the digit after it.
    if (lastNumber && !afterLastToken.atEnd() && isDigit(afterLastToken.peek())) {
        // The parser ended the number before the digit; if all it read was "0" or "-0", then "01"
        // was a leading zero, reported at the start of the number.
        const std::string_view number = lastNumber->textUpTo(afterLastToken);
        if (number == "0" || number == "-0") {
            return JsonError{lastNumber->position(), "a number must not start with 0"};
        }
    }
    // Every case starts at the next token, past any white space.
    JsonTextCursor cursor = afterLastToken;
    cursor.skipSpace();
    switch (expected) {
    case JsonExpectation::Value:
        return valueFault(cursor);
    case JsonExpectation::Key:
        return keyFault(cursor);
    case JsonExpectation::Colon:
        return afterSeparator(cursor, ':', false, "':' after the key");
    case JsonExpectation::ItemEnd:
        return afterSeparator(cursor, ',', false, "',' or ']' after an item");
    case JsonExpectation::MemberEnd:
        return afterSeparator(cursor, ',', true, "',' or '}' after a member");
    case JsonExpectation::End:
        // The top-level value is complete, so anything after it is a fault.
        return JsonError{cursor.position(), "unexpected " + describe(cursor) + " after the value"};
    }
    // Reached only for a value outside the named expectations.
    return std::nullopt;
}

} // namespace tov

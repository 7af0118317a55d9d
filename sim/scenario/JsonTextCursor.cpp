/*
 * Moves a cursor over JSON text one byte at a time and keeps the line and column in step, so a
 * caller can step from token to token and still say where it stands. Every skip goes through
 * advance, which stops at the end of the text, so a token cut short leaves the cursor at the end
 * and never past it.
 */
#include "sim/scenario/JsonTextCursor.h"

namespace tov {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// Columns count characters: the continuation bytes of a UTF-8 sequence don't move them.
void JsonTextCursor::advance(std::size_t bytes) {
    // The loop stops at the end even when fewer bytes remain, so advance(4) over a closing "tr"
    // moves two bytes. peek is read before offset_ moves, so the byte checked is always the one
    // being passed.
    for (std::size_t i = 0; i < bytes && !atEnd(); ++i, ++offset_) {
        // A newline moves to column 1 of the next line and does not count as a column itself.
        if (peek() == '\n') {
            ++position_.line;
            position_.column = 1;
        } else if ((static_cast<unsigned char>(peek()) & 0xC0U) != 0x80U) {
            ++position_.column;
        }
    }
}

void JsonTextCursor::skipSpace() {
    while (!atEnd() && isSpace(peek())) {
        advance();
    }
}

void JsonTextCursor::skipToToken() {
    // The separators are passed as freely as space, so ",,:" is skipped just like ","; whether
    // they stand in the right place is not checked here.
    while (!atEnd() && (isSpace(peek()) || peek() == ',' || peek() == ':')) {
        advance();
    }
}

void JsonTextCursor::skipToken() {
    if (atEnd()) {
        return;
    }
    switch (peek()) {
    case '"':
        advance();
        while (!atEnd() && peek() != '"') {
            // A backslash takes the next byte with it, so an escaped quote does not end the
            // string. If the text ends inside the string, the closing advance below does nothing.
            advance(peek() == '\\' ? 2 : 1);
        }
        advance();
        return;
    case '{':
    case '}':
    case '[':
    case ']':
        advance();
        return;
    // The literals are passed by their length alone (4, 5, 4) without checking their letters,
    // because the text is taken to be good up to the end of the token.
    case 't':
        advance(4);
        return;
    case 'f':
        advance(5);
        return;
    case 'n':
        advance(4);
        return;
    default:
        skipNumber();
    }
}

// A number ends early at a leading 0: "01" is the number 0 and then a stray digit.
void JsonTextCursor::skipNumber() {
    const auto skipDigits = [this] {
        while (!atEnd() && isDigit(peek())) {
            advance();
        }
    };
    const auto skipOne = [this](std::string_view any) {
        if (!atEnd() && any.find(peek()) != std::string_view::npos) {
            advance();
        }
    };
    skipOne("-");
    if (!atEnd() && peek() == '0') {
        advance();
    } else {
        skipDigits();
    }
    // The fraction and the exponent are each taken only when their marker is there. Digits after
    // the marker may be missing, so "1." ends just after the dot.
    if (!atEnd() && peek() == '.') {
        advance();
        skipDigits();
    }
    if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
        advance();
        skipOne("+-");
        skipDigits();
    }
}

} // namespace tov

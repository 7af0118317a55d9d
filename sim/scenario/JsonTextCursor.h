#pragma once

#include "sim/scenario/JsonPosition.h"

#include <cstddef>
#include <string_view>

namespace tov {

// Walks a JSON text byte by byte and knows the line and column it stands at, so that positions
// come from a byte offset without counting the text again.
class JsonTextCursor {
public:
    explicit JsonTextCursor(std::string_view text) : text_(text) {}

    [[nodiscard]] bool atEnd() const { return offset_ >= text_.size(); }
    // The byte here; only when not at the end.
    [[nodiscard]] char peek() const { return text_[offset_]; }
    [[nodiscard]] std::string_view rest() const { return text_.substr(offset_); }
    // The text from here up to where the other cursor stands.
    [[nodiscard]] std::string_view textUpTo(const JsonTextCursor& later) const {
        return text_.substr(offset_, later.offset_ - offset_);
    }
    [[nodiscard]] JsonPosition position() const { return position_; }

    void advance(std::size_t bytes = 1);
    void skipSpace();
    // Past white space and the separators ',' and ':' to the next token.
    void skipToToken();
    // Past the token that starts here, in a text that is good up to the end of that token.
    void skipToken();

private:
    void skipNumber();

    std::string_view text_;
    std::size_t offset_ = 0;
    JsonPosition position_;
};

} // namespace tov

/*
 * Table tests for the strict UTF-8 check, lastCharacter and the ASCII case-insensitive identifier
 * comparison.
 */
#include "rom/Utf8.h"

#include "rom/IdentifierMatch.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

// Besides cut and stray bytes, strict means no overlong forms, no UTF-16 surrogates and nothing
// above U+10FFFF.
TEST(Utf8, OnlyStrictUtf8IsValid) {
    const struct {
        const char* what;
        std::string text;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"ASCII", "Printer 200", true},
        {"two to four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"lone continuation byte", "\x80", false},
        {"cut sequence", "\xE2\x82", false},
        {"overlong NUL-free slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"invalid lead byte", "\xFF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isValidUtf8(c.text), c.valid);
    }
}

// lastCharacter returns the final complete code point, or only the last byte when the ending isn't
// well-formed: "a\x82" gives "\x82" because a lone continuation byte doesn't join 'a'.
TEST(Utf8, LastCharacterIsTheLastCodePointOrTheLastByte) {
    const struct {
        std::string text;
        std::string last;
    } cases[] = {
        {"", ""},
        {"1.20", "0"},
        {"x\xC3\xA9", "\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"ab\xFF", "\xFF"},
        {"a\x82", "\x82"},
        {"\x80\x80\x80\x80\x80", "\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lastCharacter(c.text), c.last);
    }
}

// '@' and '`' differ by 0x20 just as 'A' and 'a' do but aren't letters, so folding must be limited
// to the letter ranges. Non-ASCII bytes must match exactly.
TEST(IdentifierMatch, AsciiLettersMatchIgnoringCase) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"a", "A", true},
        {"Z", "z", true},
        {"1", "1", true},
        {"a", "b", false},
        {"", "", true},
        {"a", "", false},
        {"@", "`", false}, // neighbours of the letter ranges
        {"\xC3\xA9", "\xC3\xA9", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(sameIdentifierIgnoringCase(c.a, c.b), c.same);
    }
}

} // namespace
} // namespace tov

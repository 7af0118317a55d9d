/*
 * Checks the UTF-8 helpers: strict validation, replacing bad bytes, finding the last character,
 * and converting from UTF-16 little-endian.
 */
#include "text/Utf8.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tov {
namespace {

// Strict means rejecting overlong forms, surrogates, code points above U+10FFFF, lead bytes F5 to
// FF, stray continuation bytes, a sequence cut at the end, and an ASCII byte where a continuation
// is expected.
TEST(Utf8, OnlyStrictUtf8IsValid) {
    const struct {
        const char* what;
        std::string text;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"ASCII", "MDL:IJ-100;", true},
        {"two bytes (U+00E9)", "\xC3\xA9", true},
        {"three bytes (U+20AC)", "\xE2\x82\xAC", true},
        {"four bytes (U+1F600)", "\xF0\x9F\x98\x80", true},
        {"highest code point U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"last before the surrogates U+D7FF", "\xED\x9F\xBF", true},
        {"overlong two bytes", "\xC0\x80", false},
        {"overlong two bytes C1", "\xC1\xBF", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\x80", false},
        {"overlong four bytes", "\xF0\x80\x80\x80", false},
        {"surrogate U+D800", "\xED\xA0\x80", false},
        {"surrogate U+DFFF", "\xED\xBF\xBF", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lead byte F5", "\xF5\x80\x80\x80", false},
        {"lead byte FF", "\xFF", false},
        {"lone continuation byte", "a\x80z", false},
        {"cut at the end", "ok\xE2\x82", false},
        {"ASCII where a continuation belongs", "\xC3(", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isValidUtf8(c.text), c.valid);
    }
}

// Every byte of a bad sequence becomes its own replacement character, while valid multi-byte
// characters and DEL stay. For example, "a" E2 82 "(" gives two replacements, and the ASCII "("
// that broke the sequence is kept.
TEST(Utf8, EachByteOfAnInvalidSequenceIsReplaced) {
    const struct {
        std::string text;
        std::string replaced;
    } cases[] = {
        {"", ""},
        {"gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80\x7F", "gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80\x7F"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"a\xE2\x82(", "a\xEF\xBF\xBD\xEF\xBF\xBD("},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"end\xC3", "end\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(replacingInvalidUtf8(c.text), c.replaced);
    }
}

// Gives the last complete code point. If the text does not end in one, it gives only the last
// byte, so five continuation bytes give one byte.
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

// Bytes are paired low byte first. A high surrogate followed by a low one becomes one four-byte
// character.
TEST(Utf8, Utf16LittleEndianBecomesUtf8) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> units;
        std::string text;
    } cases[] = {
        {"empty", {}, ""},
        {"ASCII", {'V', 0, 'P', 0, '0', 0, '1', 0}, "VP01"},
        {"two and three bytes", {0xFC, 0x00, 0xAC, 0x20}, "\xC3\xBC\xE2\x82\xAC"},
        {"surrogate pair", {0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},
        {"lone high surrogate",
         {0x3D, 0xD8, 'a', 0},
         "\xEF\xBF\xBD"
         "a"},
        {"lone low surrogate", {0x00, 0xDE}, "\xEF\xBF\xBD"},
        {"high surrogate last", {'a', 0, 0x3D, 0xD8}, "a\xEF\xBF\xBD"},
        {"odd last byte", {'a', 0, 'b'}, "a\xEF\xBF\xBD"},
    };
    // An unpaired surrogate becomes one replacement and the unit after it is still decoded. An odd
    // last byte also becomes one replacement.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8FromUtf16Le(c.units), c.text);
    }
}

} // namespace
} // namespace tov

/*
 * Tests parseJson, which builds a JsonValue tree whose nodes keep their start position, the text
 * of numbers as written, arrays as items, and objects as an ordered vector of JsonMember with each
 * key's position. The good cases render the tree to one line, and the bad cases must give no
 * value, an exact message and a line and column. A final test covers the lookups: find returns a
 * pointer or nullptr, asUnsigned returns an empty optional for anything that is not an exact whole
 * number in range, and asNumber reads a double.
 */
#include "sim/scenario/JsonParser.h"

#include "tests/sim/support/JsonPrinting.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

// A compact rendering of a parsed value, to compare whole documents in one line.
std::string render(const JsonValue& value) {
    // Each of the six types returns from its own case; the "?" after the switch is reached only
    // for a type value outside them.
    switch (value.type()) {
    case JsonValue::Type::Null:
        return "null";
    case JsonValue::Type::Boolean:
        return value.asBoolean() ? "true" : "false";
    case JsonValue::Type::Number:
        // Numbers render from asString, the text as written in the document, so -0, 1e3 and 2.5E-2
        // come back unchanged and are not normalised as a Json tree's dump would be.
        return "#" + value.asString();
    case JsonValue::Type::String:
        return "'" + value.asString() + "'";
    case JsonValue::Type::Array: {
        std::string out = "[";
        for (const JsonValue& item : value.items()) {
            // The separator test works because out begins as the one character "[".
            out += (out.size() > 1 ? "," : "") + render(item);
        }
        return out + "]";
    }
    case JsonValue::Type::Object: {
        std::string out = "{";
        for (const JsonMember& member : value.members()) {
            // Members are rendered in vector order, with the key unquoted and unescaped.
            out += (out.size() > 1 ? "," : "") + member.key + ":" + render(member.value);
        }
        return out + "}";
    }
    }
    return "?";
}

TEST(JsonParser, ReadsGoodDocuments) {
    struct Case {
        const char* name;
        std::string text;
        std::string rendered;
    };
    const Case cases[] = {
        {"literals", "[true, false, null]", "[true,false,null]"},
        {"numbers as written", "[0, -0, 12, -3.5, 1e3, 2.5E-2, 18446744073709551615]",
         "[#0,#-0,#12,#-3.5,#1e3,#2.5E-2,#18446744073709551615]"},
        {"members in document order", R"({"b": 1, "a": {"c": []}})", "{b:#1,a:{c:[]}}"},
        {"white space of all four kinds", " \t\r\n{ \"k\" :\n\t\"v\" } \n", "{k:'v'}"},
        {"escapes", R"(["\" \\ \/ \b\f\n\r\t"])", "['\" \\ / \b\f\n\r\t']"},
        {"unicode escapes, a surrogate pair among them", R"(["\u00e9\u20AC\ud83d\ude00"])",
         "['\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80']"},
        {"UTF-8 as it stands", "\"gr\xC3\xBC\xC3\x9F\"", "'gr\xC3\xBC\xC3\x9F'"},
        {"a key that is empty", R"({"": 1})", "{:#1}"},
        {"a zero byte by escape", R"(["a\u0000b"])", std::string("['a\0b']", 7)},
        {"a bare value", "42", "#42"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const JsonParseResult result = parseJson(row.text);
        // ASSERT stops the whole test at the first row that does not parse; the error text says
        // why.
        ASSERT_TRUE(result.value.has_value()) << result.error.text();
        EXPECT_EQ(render(*result.value), row.rendered);
    }
}

TEST(JsonParser, RefusesBadDocumentsWithThePlaceOfTheFault) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t line;
        std::size_t column;
        std::string message;
    };
    // Positions point at the character that could not be accepted. For example, in "[-]" the
    // column is 3, the ']' after the minus sign. The leading-zero and out-of-range faults instead
    // point at column 2, where the number starts. The "too deep" row fails at the bracket in
    // column kMaxJsonDepth + 1.
    const Case cases[] = {
        {"empty", "", 1, 1, "expected a value, found end of input"},
        {"white space only", " \n ", 2, 2, "expected a value, found end of input"},
        {"trailing comma in a list", "[1, 2,]", 1, 7, "expected a value, found character ']'"},
        {"trailing comma in an object", "{\"a\": 1,\n}", 2, 1,
         "expected a key in double quotes, found character '}'"},
        {"missing comma", "[1 2]", 1, 4, "expected ',' or ']' after an item, found character '2'"},
        {"missing colon", "{\"a\" 1}", 1, 6, "expected ':' after the key, found character '1'"},
        {"single quotes", "{'a': 1}", 1, 2, "expected a key in double quotes, found character '''"},
        {"unquoted key", "{a: 1}", 1, 2, "expected a key in double quotes, found character 'a'"},
        {"a comment", "[1] // no", 1, 5, "unexpected character '/' after the value"},
        {"two values", "{} {}", 1, 4, "unexpected character '{' after the value"},
        {"unclosed list", "[1,\n 2", 2, 3, "expected ',' or ']' after an item, found end of input"},
        {"unclosed text", "[\"abc", 1, 6, "text not closed by '\"' before the end of input"},
        {"leading zero", "[01]", 1, 2, "a number must not start with 0"},
        {"plus sign", "[+1]", 1, 2, "expected a value, found character '+'"},
        {"lone minus", "[-]", 1, 3, "expected digits, found character ']'"},
        {"no digit after the point", "[1.]", 1, 4,
         "expected digits after the decimal point, found character ']'"},
        {"point first", "[.5]", 1, 2, "expected a value, found character '.'"},
        {"empty exponent", "[1e+]", 1, 5, "expected digits in the exponent, found character ']'"},
        {"out of range", "[1e999]", 1, 2, "number 1e999 is out of range"},
        {"NaN", "[NaN]", 1, 2, "expected a value, found character 'N'"},
        {"capital literal", "[True]", 1, 2, "expected a value, found character 'T'"},
        {"cut literal", "[nul]", 1, 2,
         "unknown word; expected a value (true, false and null are written in lower case)"},
        {"raw tab in a text", "[\"a\tb\"]", 1, 4,
         "control character in a text (write it as an escape such as \\n)"},
        {"raw line break in a text", "[\"a\nb\"]", 1, 4,
         "control character in a text (write it as an escape such as \\n)"},
        {"unknown escape", R"(["a\x"])", 1, 4, "unknown escape \\x"},
        {"short unicode escape", R"(["\u12G4"])", 1, 3, "\\u must be followed by four hex digits"},
        {"lone high surrogate", R"(["\ud83d"])", 1, 3,
         "\\u escape of a high surrogate without a low one after it"},
        {"high surrogate, then no low one", R"(["\ud83d\u0041"])", 1, 3,
         "\\u escape of a high surrogate without a low one after it"},
        {"lone low surrogate", R"(["\ude00"])", 1, 3,
         "\\u escape of a low surrogate without a high one before it"},
        {"invalid UTF-8", "[\"a\xC3(\"]", 1, 4, "text is not valid UTF-8"},
        {"overlong UTF-8", "[\"\xC0\xAF\"]", 1, 3, "text is not valid UTF-8"},
        {"UTF-8 surrogate", "[\"\xED\xA0\x80\"]", 1, 3, "text is not valid UTF-8"},
        {"columns count characters", "[\"\xC3\xA9\xC3\xA9\", x]", 1, 8,
         "expected a value, found character 'x'"},
        {"byte order mark", "\xEF\xBB\xBF{}", 1, 1, "expected a value, found byte 0xEF"},
        {"key twice", "{\"a\": 1,\n  \"a\": 2}", 2, 3, "key \"a\" appears twice in one object"},
        {"too deep", std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']'), 1,
         kMaxJsonDepth + 1, "nesting deeper than 100 levels"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const JsonParseResult result = parseJson(row.text);
        // A refused document gives no value at all, not a partial tree.
        ASSERT_FALSE(result.value.has_value());
        EXPECT_EQ(result.error.message, row.message);
        EXPECT_EQ(result.error.position, (JsonPosition{row.line, row.column}))
            << "at line " << result.error.position.line << ", column " << result.error.position.column;
    }
}

TEST(JsonParser, NestingUpToTheLimitIsFine) {
    // kMaxJsonDepth levels are still accepted, so the limit is inclusive.
    const std::string deep = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    EXPECT_TRUE(parseJson(deep).value.has_value());
}

TEST(JsonValue, KnowsWhereEachValueAndKeyStartsAndReadsExactIntegers) {
    const JsonParseResult result = parseJson("{\n  \"id\": \"0x10D6\",\n  \"big\": 18446744073709551615,\n"
                                             "  \"list\": [1.5, -1, 1e2, 18446744073709551616]\n}");
    ASSERT_TRUE(result.value.has_value()) << result.error.text();
    const JsonValue& document = *result.value;
    EXPECT_EQ(document.position(), (JsonPosition{1, 1}));
    ASSERT_EQ(document.members().size(), 3U);
    // members() keeps document order, so index 1 is "big", and its key position is the opening
    // quote after two spaces.
    EXPECT_EQ(document.members()[1].keyPosition, (JsonPosition{3, 3}));
    ASSERT_NE(document.find("id"), nullptr);
    EXPECT_EQ(document.find("id")->position(), (JsonPosition{2, 9}));
    // find returns nullptr for an absent key, which is why the lookup of "id" is asserted non-null
    // before it is dereferenced.
    EXPECT_EQ(document.find("missing"), nullptr);
    // asUnsigned reads the largest uint64 exactly from the digits.
    EXPECT_EQ(document.find("big")->asUnsigned(), std::uint64_t{18446744073709551615U});
    const std::vector<JsonValue>& list = document.find("list")->items();
    EXPECT_EQ(list[0].asUnsigned(), std::nullopt); // a fraction
    EXPECT_EQ(list[1].asUnsigned(), std::nullopt); // negative
    EXPECT_EQ(list[2].asUnsigned(), std::nullopt); // an exponent, though it is whole
    EXPECT_EQ(list[3].asUnsigned(), std::nullopt); // too large
    // asNumber still gives the double for a value that asUnsigned refuses.
    EXPECT_DOUBLE_EQ(list[0].asNumber(), 1.5);
    EXPECT_EQ(list[2].position(), (JsonPosition{4, 21}));
}

} // namespace
} // namespace tov

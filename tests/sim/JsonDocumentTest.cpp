/*
 * Tests JsonDocument::parse, which turns text into a Json tree and keeps the line and column where
 * each value and key starts. Good documents are checked by rendering the tree into a one-line
 * string that marks each number's kind. Bad documents must give no document, an exact message and
 * an exact position. Further cases check the kMaxDepth nesting limit, the lookups positionOf and
 * keyPositionOf, the readers readUnsigned and readSeconds, and that positions still resolve after
 * the document is moved.
 */
#include "sim/scenario/JsonDocument.h"

#include "sim/scenario/JsonFieldReader.h"

#include "tests/sim/support/JsonPrinting.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

// A compact rendering of a parsed value, to compare whole documents in one line. Numbers show
// their kind: # whole and unsigned, - whole and negative, ~ with a fraction or exponent.
std::string render(const Json& value) {
    // The number kind comes from the tree, not from the text, so the marker shows how the parser
    // classified each number. For example, -3 is a negative integer whose dump is "-3", so it
    // renders "--3". The input -0 is expected as "-0", which is the integer marker followed by a
    // dump of "0".
    switch (value.type()) {
    case Json::value_t::number_unsigned:
        return "#" + value.dump();
    case Json::value_t::number_integer:
        return "-" + value.dump();
    case Json::value_t::number_float:
        return "~" + value.dump();
    case Json::value_t::string:
        // The text goes between quotes without any escaping, so quotes, control bytes and zero
        // bytes appear raw; the expected strings in the tables depend on this.
        return "'" + value.get<std::string>() + "'";
    case Json::value_t::array: {
        std::string out = "[";
        for (const Json& item : value) {
            // out starts as the single character "[", so its size exceeds 1 only after the first
            // item has been added; this puts commas between items and never before the first.
            out += (out.size() > 1 ? "," : "") + render(item);
        }
        return out + "]";
    }
    case Json::value_t::object: {
        std::string out = "{";
        for (const auto& member : value.items()) {
            // Keys are written unquoted and in the order items() yields them; the "members in
            // document order" row expects b before a, so the tree must keep the order of
            // insertion.
            out += (out.size() > 1 ? "," : "") + member.key() + ":" + render(member.value());
        }
        return out + "}";
    }
    default:
        // Booleans and null reach this branch and render through dump as true, false and null.
        return value.dump();
    }
}

TEST(JsonDocument, ReadsGoodDocuments) {
    struct Case {
        const char* name;
        std::string text;
        std::string rendered;
    };
    // 18446744073709551615 must come back unsigned and exact rather than as a float. 1e3 stays a
    // float ("~1000.0") even though its value is whole, because it was written with an exponent.
    const Case cases[] = {
        {"literals", "[true, false, null]", "[true,false,null]"},
        {"numbers of every kind, large integers exact", "[0, -0, 12, -3, -3.5, 1e3, 2.5E-2, 18446744073709551615]",
         "[#0,-0,#12,--3,~-3.5,~1000.0,~0.025,#18446744073709551615]"},
        {"members in document order", R"({"b": 1, "a": {"c": []}})", "{b:#1,a:{c:[]}}"},
        {"white space of all four kinds", " \t\r\n{ \"k\" :\n\t\"v\" } \n", "{k:'v'}"},
        {"escapes", R"(["\" \\ \/ \b\f\n\r\t"])", "['\" \\ / \b\f\n\r\t']"},
        {"unicode escapes, a surrogate pair among them", R"(["\u00e9\u20AC\ud83d\ude00"])",
         "['\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80']"},
        {"UTF-8 as it stands", "\"gr\xC3\xBC\xC3\x9F\"", "'gr\xC3\xBC\xC3\x9F'"},
        {"a key that is empty", R"({"": 1})", "{:#1}"},
        {"a zero byte by escape", R"(["a\u0000b"])", std::string("['a\0b']", 7)},
        {"a bare value", "42", "#42"},
        {"one key in two objects", R"({"a": {"a": 1}, "b": {"a": 2}})", "{a:{a:#1},b:{a:#2}}"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const JsonParseResult result = JsonDocument::parse(row.text);
        // ASSERT inside the loop ends the whole test at the first row that fails to parse, so
        // later rows are not checked; the streamed error text shows why that row failed.
        ASSERT_TRUE(result.document.has_value()) << result.error.text();
        EXPECT_EQ(render(result.document->root()), row.rendered);
    }
}

TEST(JsonDocument, RefusesBadDocumentsWithThePlaceOfTheFault) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t line;
        std::size_t column;
        std::string message;
    };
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
        {"key twice in an inner object", R"({"a": {"b": 1, "b": 2}, "b": 3})", 1, 16,
         "key \"b\" appears twice in one object"},
        {"missing comma between members", R"({"a": 1 "b": 2})", 1, 9,
         "expected ',' or '}' after a member, found character '\"'"},
        {"no value after the colon", R"({"a":})", 1, 6, "expected a value, found character '}'"},
        {"control character in a key", "{\"a\x01\": 1}", 1, 4,
         "control character in a text (write it as an escape such as \\n)"},
        {"leading zero of a negative number", "[1, -01]", 1, 5, "a number must not start with 0"},
        {"fault after escapes and wide characters", "[\"\\\"\\u00e9\xC3\xA9\", 1 2]", 1, 17,
         "expected ',' or ']' after an item, found character '2'"},
        {"second half of a surrogate pair cut short", R"(["\ud83d\u12"])", 1, 9,
         "\\u must be followed by four hex digits"},
        {"too deep", std::string(JsonDocument::kMaxDepth + 1, '[') + std::string(JsonDocument::kMaxDepth + 1, ']'), 1,
         JsonDocument::kMaxDepth + 1, "nesting deeper than 100 levels"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const JsonParseResult result = JsonDocument::parse(row.text);
        // On failure no document is produced; the message and the position are then compared, and
        // the actual line and column are printed when they differ.
        ASSERT_FALSE(result.document.has_value());
        EXPECT_EQ(result.error.message, row.message);
        EXPECT_EQ(result.error.position, (JsonPosition{row.line, row.column}))
            << "at line " << result.error.position.line << ", column " << result.error.position.column;
    }
}

TEST(JsonDocument, NestingUpToTheLimitIsFine) {
    // Exactly kMaxDepth nested arrays parse. Together with the "too deep" row, where the bracket
    // at column kMaxDepth + 1 is refused, this shows the limit counts the deepest allowed level
    // itself.
    const std::string deep = std::string(JsonDocument::kMaxDepth, '[') + std::string(JsonDocument::kMaxDepth, ']');
    EXPECT_TRUE(JsonDocument::parse(deep).document.has_value());
}

TEST(JsonDocument, KnowsWhereEachValueAndKeyStartsAndReadsExactIntegers) {
    const JsonParseResult result =
        JsonDocument::parse("{\n  \"id\": \"0x10D6\",\n  \"big\": 18446744073709551615,\n"
                            "  \"list\": [1.5, -1, 1e2, 18446744073709551616, \"\xC3\xA9\", 7]\n}");
    ASSERT_TRUE(result.document.has_value()) << result.error.text();
    const JsonDocument& document = *result.document;
    const Json& root = document.root();
    // The position of the root object is its opening brace.
    EXPECT_EQ(document.positionOf(root), (JsonPosition{1, 1}));
    ASSERT_EQ(root.size(), 3U);
    EXPECT_EQ(document.keyPositionOf(root.at("big")), (JsonPosition{3, 3}));
    // The position of a value is where the value starts, here the opening quote: two spaces, "id"
    // in columns 3 to 6, the colon in column 7 and a space in column 8 put it at column 9.
    EXPECT_EQ(document.positionOf(root.at("id")), (JsonPosition{2, 9}));
    // readUnsigned accepts a text written in 0x hexadecimal and checks it against the given
    // maximum, here 0xFFFF.
    EXPECT_EQ(readUnsigned(root.at("id"), 0xFFFF, "id"), 0x10D6U);
    // The largest uint64 value reads back exactly, with no rounding through double.
    EXPECT_EQ(readUnsigned(root.at("big"), UINT64_MAX, "big"), std::uint64_t{18446744073709551615U});
    const Json& list = root.at("list");
    // Not whole numbers: a fraction, negative, an exponent (though it is whole), too large.
    for (std::size_t index = 0; index < 4; ++index) {
        SCOPED_TRACE(list[index].dump());
        // Each of the first four list items must throw JsonReadError rather than return a clamped
        // or rounded value.
        EXPECT_THROW((void)readUnsigned(list[index], UINT64_MAX, "n"), JsonReadError);
    }
    // readSeconds takes the fraction that readUnsigned refused.
    EXPECT_DOUBLE_EQ(readSeconds(list[0], "s"), 1.5);
    EXPECT_EQ(document.positionOf(list[2]), (JsonPosition{4, 21}));
    // The 20-digit number ends at column 45, and the text "é" spans columns 48 to 50 with é as a
    // single column. That puts 7 at column 53; counting bytes would give 54.
    EXPECT_EQ(document.positionOf(list[5]), (JsonPosition{4, 53})); // after a text of two bytes, one character
}

// A document moves without losing the places of its values.
TEST(JsonDocument, PlacesSurviveAMoveOfTheDocument) {
    // The leading space puts the root at column 2, so the positions below cannot match by accident
    // at column 1.
    JsonParseResult result = JsonDocument::parse(" [ {\"a\": [true]} ]");
    ASSERT_TRUE(result.document.has_value()) << result.error.text();
    // The document is moved out of the result, and every lookup below goes through the moved-to
    // object.
    const JsonDocument moved = std::move(*result.document);
    const Json& object = moved.root()[0];
    EXPECT_EQ(moved.positionOf(moved.root()), (JsonPosition{1, 2}));
    EXPECT_EQ(moved.positionOf(object), (JsonPosition{1, 4}));
    EXPECT_EQ(moved.keyPositionOf(object.at("a")), (JsonPosition{1, 5}));
    // In ` [ {"a": [true]} ]`, the inner bracket is at column 10, so true starts at column 11.
    EXPECT_EQ(moved.positionOf(object.at("a")[0]), (JsonPosition{1, 11}));
}

} // namespace
} // namespace tov

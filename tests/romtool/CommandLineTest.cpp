/*
 * Unit tests for the romtool command-line layer. They cover parseNumber's range and syntax checks,
 * and how CommandLine splits arguments into flags, single options, repeatable options and
 * operands. They also cover how it reports the first error, and the JSON text helpers. Options are
 * bound by reference to the fields of a local struct before parse, so each test reads the parsed
 * values back from those fields.
 */
#include "CommandLine.h"

#include "Json.h"

#include <gtest/gtest.h>

namespace tov::romtool {
namespace {

// Decimal and 0x/0X hex are both accepted. An error prints the bounds in the base of the input,
// with hex in upper case. Text that overflows 64 bits counts as out of range only when it is
// otherwise well formed, which is why the trailing-x case is "not a number".
TEST(ParseNumber, AcceptsDecimalAndHexWithinTheRange) {
    const struct {
        const char* text;
        std::uint64_t minimum;
        std::uint64_t maximum;
        std::optional<std::uint64_t> value;
        const char* error;
    } cases[] = {
        {"0", 0, 10, 0, ""},
        {"4353", 0, 0xFFFF, 4353, ""},
        {"0x1101", 0, 0xFFFF, 0x1101, ""},
        {"0X10e0", 0, 0xFFFF, 0x10E0, ""},
        {"18446744073709551615", 0, UINT64_MAX, UINT64_MAX, ""},
        {"18446744073709551616", 0, UINT64_MAX, std::nullopt,
         "--n: 18446744073709551616 is out of range (0 to 18446744073709551615)"},
        {"0x10000", 0, 0xFFFF, std::nullopt, "--n: 0x10000 is out of range (0x0 to 0xFFFF)"},
        {"0x10000000000000000", 0, UINT64_MAX, std::nullopt,
         "--n: 0x10000000000000000 is out of range (0x0 to 0xFFFFFFFFFFFFFFFF)"},
        {"0", 1, 5, std::nullopt, "--n: 0 is out of range (1 to 5)"},
        {"", 0, 5, std::nullopt, "--n: \"\" is not a number"},
        {"0x", 0, 5, std::nullopt, "--n: \"0x\" is not a number"},
        {"+1", 0, 5, std::nullopt, "--n: \"+1\" is not a number"},
        {" 1", 0, 5, std::nullopt, "--n: \" 1\" is not a number"},
        {"1f", 0, 500, std::nullopt, "--n: \"1f\" is not a number"},
        {"0x1g", 0, 500, std::nullopt, "--n: \"0x1g\" is not a number"},
        {"99999999999999999999x", 0, UINT64_MAX, std::nullopt, "--n: \"99999999999999999999x\" is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        // parseNumber returns nothing on failure and fills error with one message prefixed by the
        // option name; on success, error is left empty.
        EXPECT_EQ(parseNumber("--n", c.text, c.minimum, c.maximum, error), c.value);
        EXPECT_EQ(error, c.error);
    }
}

// The options of the cases below.
struct Options {
    bool flag = false;
    std::optional<std::string> one;
    std::vector<std::string> many;

    // Binds the fields by reference, so an Options object must outlive the parse that writes into
    // it.
    void addTo(CommandLine& line) {
        line.addFlag("--flag", flag);
        line.addOption("--one", one);
        line.addRepeatableOption("--many", many);
    }
};

TEST(CommandLine, SeparatesOptionsValuesAndOperands) {
    CommandLine line;
    Options options;
    options.addTo(line);
    // Operands may come before options. A separated value is taken as it stands even when it
    // starts with a dash, as -x does. The "--" ends option parsing, so the last --flag is an
    // operand.
    const std::vector<std::string> arguments{"a",     "--many", "1",  "--flag", "--many=2",
                                             "--one", "-x",     "--", "--flag"};
    EXPECT_EQ(line.parse(arguments), std::nullopt);
    EXPECT_EQ(line.operands(), (std::vector<std::string>{"a", "--flag"}));
    EXPECT_EQ(options.many, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(options.one, "-x");
    EXPECT_TRUE(options.flag);
}

TEST(CommandLine, AnEmptyValueAfterAnEqualsSignIsTheValue) {
    CommandLine line;
    Options options;
    options.addTo(line);
    // The separated --many takes the next argument even when it reads "--many=". Each later
    // "--many=" then adds an empty string. "--one=" sets an empty value rather than none.
    const std::vector<std::string> arguments{"--one=", "a", "--many", "--many=", "--many="};
    EXPECT_EQ(line.parse(arguments), std::nullopt);
    EXPECT_EQ(options.one, "");
    EXPECT_EQ(options.many, (std::vector<std::string>{"--many=", ""}));
    EXPECT_EQ(line.operands(), std::vector<std::string>{"a"});
}

// Parsing stops at the first faulty argument in order, so later faults, such as the repeated
// --one, never show. The name before an equals sign is what gets reported, and "--" can be
// consumed as a value. A flag refuses any =value, even an empty one, and single-dash words such as
// -1 count as options.
TEST(CommandLine, RefusesTheFirstFaultOfTheLine) {
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"--nope"}, "unknown option --nope"},
        {{"a", "-x"}, "unknown option -x"},
        {{"--nope=1", "--one", "a", "--one", "b"}, "unknown option --nope"},
        {{"--one"}, "--one needs a value"},
        {{"--nope", "--one"}, "unknown option --nope"},
        {{"--one", "a", "--one", "b"}, "--one is given twice"},
        {{"--one", "--", "--one"}, "--one is given twice"},
        {{"--many", "a", "--many"}, "--many needs a value"},
        {{"--one=a", "--one=b", "--nope"}, "--one is given twice"},
        {{"--flag=yes"}, "--flag takes no value"},
        {{"--flag=false"}, "--flag takes no value"},
        {{"--flag=true"}, "--flag takes no value"},
        {{"--flag="}, "--flag takes no value"},
        {{"--nope", "--flag=1"}, "unknown option --nope"},
        {{"a", "-1"}, "unknown option -1"},
        {{"--one", "-1", "--one=2"}, "--one is given twice"},
        {{"--help"}, "unknown option --help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        CommandLine line;
        Options options;
        options.addTo(line);
        EXPECT_EQ(line.parse(c.arguments), c.error);
    }
}

TEST(JsonText, EscapesWhatJsonRequiresAndKeepsUtf8) {
    const struct {
        std::string text;
        const char* json;
    } cases[] = {
        {"plain", R"("plain")"},
        {"q\"b\\s/", R"("q\"b\\s/")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
        {"\xC3\xA9\xF0\x9F\x98\x80", "\"\xC3\xA9\xF0\x9F\x98\x80\""},
        {"a\xFF"
         "b\xC3",
         "\"a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD\""},
        {"a\xE2\x82(", "\"a\xEF\xBF\xBD\xEF\xBF\xBD(\""}, // one replacement a byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(jsonText(c.text).dump(), c.json);
    }
    // An absent text or list becomes null, while an empty list stays an empty array.
    EXPECT_EQ(jsonOptionalText(std::nullopt).dump(), "null");
    EXPECT_EQ(jsonTexts(std::nullopt).dump(), "null");
    EXPECT_EQ(jsonTexts(std::vector<std::string>{}).dump(), "[]");
    EXPECT_EQ(jsonTexts(std::vector<std::string>{"a", ""}).dump(), R"(["a",""])");
}

} // namespace
} // namespace tov::romtool

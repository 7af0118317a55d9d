/*
 * Checks the hex helpers: number formatting with a minimum width, and byte strings in both
 * directions.
 */
#include "text/Hex.h"

#include <gtest/gtest.h>
#include <limits>
#include <sstream>

namespace tov {
namespace {

// `digits` is a minimum width: shorter values are padded with zeros and longer ones are never cut.
// hexNumber is upper case with 0x, hexDigits is lower case and bare, and streaming a HexNumber
// matches hexNumber.
TEST(Hex, NumbersTakeTheirCaseWidthAndPrefix) {
    const struct {
        std::uint64_t value;
        std::size_t digits;
        const char* number; // hexNumber
        const char* bare;   // hexDigits
    } cases[] = {
        {0, 1, "0x0", "0"},
        {0x2495, 1, "0x2495", "2495"},
        {0xFF, 4, "0x00FF", "00ff"},
        {0x3A5C, 4, "0x3A5C", "3a5c"},
        {0x12345, 4, "0x12345", "12345"}, // wider than asked: nothing cut
        {7, 2, "0x07", "07"},
        {std::numeric_limits<std::uint64_t>::max(), 1, "0xFFFFFFFFFFFFFFFF", "ffffffffffffffff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(hexNumber(c.value, c.digits), c.number);
        EXPECT_EQ(hexDigits(c.value, c.digits), c.bare);
        std::ostringstream streamed;
        streamed << HexNumber{c.value, c.digits};
        EXPECT_EQ(streamed.str(), c.number);
    }
}

TEST(Hex, BytesGoBothWays) {
    const std::vector<std::uint8_t> bytes{0x00, 0xAB, 0x1F, 0xF0};
    EXPECT_EQ(hexBytes(bytes), "00ab1ff0");
    EXPECT_EQ(hexBytes(bytes, true), "00 ab 1f f0");
    EXPECT_EQ(hexBytes({}, true), "");
    // Parsing takes either case and ignores spaces between and around pairs. Empty text gives an
    // empty vector, not nullopt.
    EXPECT_EQ(bytesFromHex("00ab1ff0"), bytes);
    EXPECT_EQ(bytesFromHex(" 00 AB1f  F0 "), bytes);
    EXPECT_EQ(bytesFromHex(""), std::vector<std::uint8_t>{});
    // An odd digit count, a space inside a pair, a sign, a 0x prefix, a non-hex character or a tab
    // each make the whole parse fail.
    for (const char* bad : {"0", "00a", "0g", "0 a", "+1", "0x", "-1", "\t00"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(bytesFromHex(bad), std::nullopt);
    }
}

} // namespace
} // namespace tov

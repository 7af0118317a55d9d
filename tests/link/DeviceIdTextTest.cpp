/*
 * Table-driven tests for reading the printer's device ID. They cover taking the text out of the
 * raw GET_DEVICE_ID reply, finding a key's value, mapping the STA status to a RomMode, and the
 * DeviceId model's refill and accessors. Each row runs under SCOPED_TRACE, so a failure names its
 * row.
 */
#include "link/DeviceIdText.h"

#include "link/DeviceId.h"
#include "link/RomMode.h"
#include "tests/sim/support/Printing.h"
#include "text/Utf8.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace tov {
namespace {

using namespace std::string_literals;

// Bytes 0 and 1 are set to 0xFF so that a parser using the length field would fail. The text
// starts at offset 2 and is cut to fit, and the rest stays zero, so a 256-byte reply holds at most
// 254 text bytes.
std::vector<std::uint8_t> reply(const std::string& text, std::size_t size = kDeviceIdReplySize) {
    std::vector<std::uint8_t> bytes(size, 0);
    bytes[0] = 0xFF; // a length field that is never trusted
    bytes[1] = 0xFF;
    for (std::size_t i = 0; i < text.size() && i + 2 < size; ++i) {
        bytes[i + 2] = static_cast<std::uint8_t>(text[i]);
    }
    return bytes;
}

TEST(DeviceIdTextFromReply, TakesTheTextFromOffsetTwoUpToZeroAtMost254Bytes) {
    const std::string long300(300, 'x');
    std::vector<std::uint8_t> noise(kDeviceIdReplySize);
    for (std::size_t i = 0; i < noise.size(); ++i) {
        // Each byte is 0x80 + (37·i mod 127) + 1, so it lies in 0x81..0xFF: for example 0x81 for i
        // 0 and 0xA6 for i 1. There is no zero to end the text, and none of it is ASCII.
        noise[i] = static_cast<std::uint8_t>(0x80U + (i * 37U) % 0x7FU + 1U); // never zero, never ASCII
    }
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::optional<std::string> text;
    };
    // A two-byte reply gives "" but one byte gives none, so the length field must be present. In
    // "cut inside a character", 253 x's plus the two-byte é make 255 bytes, but only 254 fit. The
    // é loses its second byte, which leaves invalid UTF-8.
    const Case cases[] = {
        {"ordinary", reply("MDL:IJ-100;STA:10;"), "MDL:IJ-100;STA:10;"},
        {"zero inside ends it", reply("MDL:A;\0STA:10;"s), "MDL:A;"},
        {"no zero: 254 bytes", reply(long300), std::string(254, 'x')},
        {"empty", reply(""), ""},
        {"only the length", {0x00, 0x02}, ""},
        {"shorter than the length field", {0x00}, std::nullopt},
        {"nothing", {}, std::nullopt},
        {"not UTF-8", reply("MDL:\xC0\x80;"), std::nullopt},
        {"256 bytes of noise", noise, std::nullopt},
        {"cut inside a character", reply(std::string(253, 'x') + "\xC3\xA9"), std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(deviceIdTextFromReply(row.bytes), row.text);
    }
}

TEST(DeviceIdValue, FindsTheKeyAnywhereUpToTheNextSemicolon) {
    struct Case {
        const char* name;
        std::string text;
        std::string key;
        std::optional<std::string> value;
    };
    // The key is found at its first occurrence anywhere, even inside another field's value, and a
    // value without a closing semicolon counts as missing.
    const Case cases[] = {
        {"a field", "MFG:TOV;MDL:IJ-100;STA:10;", "MDL:", "IJ-100"},
        {"the first field", "MDL:IJ-100;STA:10;", "MDL:", "IJ-100"},
        {"an empty value", "MDL:;STA:10;", "MDL:", ""},
        {"inside another field's value", "DES:old MDL:X1;MDL:IJ-100;", "MDL:", "X1"},
        {"the last field without its semicolon", "MDL:IJ-100;STA:10", "STA:", std::nullopt},
        {"key missing", "MDL:IJ-100;", "VER:", std::nullopt},
        {"case matters", "mdl:IJ-100;", "MDL:", std::nullopt},
        {"the key needs its colon", "MDL IJ-100;", "MDL:", std::nullopt},
        {"empty text", "", "MDL:", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(deviceIdValue(row.text, row.key), row.value);
    }
}

TEST(RomModeOf, FromTheStatusText) {
    struct Case {
        std::optional<std::string> sta;
        RomMode mode;
    };
    // STA is read as hex. Bit 0x80 selects flush mode, where 0x10 is tested before 0x20 and 0x40:
    // "B0" (0x80|0x20|0x10) and "F0" give FlushFailed. In normal mode the whole value counts, so
    // "110" is Unusable, while "1080" still gives Flush. The parse takes lower case, a 0x prefix,
    // leading spaces and trailing text, and it saturates.
    const Case cases[] = {
        {"10", RomMode::NormalReady},
        {"20", RomMode::NormalRefused},
        {"30", RomMode::NormalBusy},
        {"80", RomMode::Flush},
        {"90", RomMode::FlushFailed},
        {"A0", RomMode::FlushError},
        {"C0", RomMode::WritingFinished},
        {"B0", RomMode::FlushFailed}, // 0x10 is tested before 0x20
        {"E0", RomMode::FlushError},  // 0x20 before 0x40
        {"F0", RomMode::FlushFailed},
        {"00", RomMode::Unusable},
        {"40", RomMode::Unusable},
        {"11", RomMode::Unusable},
        {"110", RomMode::Unusable},    // bits above the low byte matter in normal mode
        {"190", RomMode::FlushFailed}, // and not in flush mode
        {"1080", RomMode::Flush},
        {"a0", RomMode::FlushError},    // lower-case digits
        {"0x10", RomMode::NormalReady}, // a 0x prefix
        {" 10", RomMode::NormalReady},  // leading white space
        {"10 ready", RomMode::NormalReady},
        {"zz", RomMode::Unusable}, // no digits give 0
        {"", RomMode::Unusable},
        {"FFFFFFFFFFFFFFFFFFFFFFFF", RomMode::FlushFailed}, // saturates to all ones
        {std::nullopt, RomMode::Unusable},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.sta.value_or("(none)"));
        DeviceId model;
        // Setting nullopt leaves the model with no status text at all.
        model.setStatusText(row.sta);
        EXPECT_EQ(romModeOf(model), row.mode);
    }
}

TEST(DeviceId, StatusValueNeedsAStatusText) {
    DeviceId model;
    // The value is missing only when there is no status text; an empty text reads as 0.
    EXPECT_EQ(model.statusValue(), std::nullopt);
    model.setStatusText("8C");
    EXPECT_EQ(model.statusValue(), 0x8CUL);
    model.setStatusText("");
    EXPECT_EQ(model.statusValue(), 0UL);
}

TEST(DeviceId, RefillTakesTheFieldsOrNothing) {
    DeviceId model;
    model.setCommandSet("ZAVI");
    // A text with DES replaces every field and clears the command sets when CMD is missing. A text
    // without DES returns false and leaves the model as it was.
    ASSERT_TRUE(model.refill("MDL:M;VER:1.02B;STA:80;DES:D;"));
    EXPECT_EQ(model.text(), "MDL:M;VER:1.02B;STA:80;DES:D;");
    EXPECT_EQ(model.model(), "M");
    EXPECT_EQ(model.version(), "1.02B");
    EXPECT_EQ(model.statusText(), "80");
    EXPECT_EQ(model.description(), "D");
    EXPECT_EQ(model.commandSet(), std::nullopt) << "a missing CMD clears the command sets";

    EXPECT_FALSE(model.refill("MDL:X;VER:2;STA:10;"));
    EXPECT_EQ(model.model(), "M") << "a text without DES changes nothing";
    EXPECT_EQ(model.text(), "MDL:M;VER:1.02B;STA:80;DES:D;");
}

TEST(DeviceId, IsZAVIPrinterNeedsTheExactName) {
    struct Case {
        std::optional<std::string> cmd;
        bool zavi;
    };
    // The check is a case-sensitive substring search for "ZAVI": "IJLZAVIX" passes, so no
    // separators are required.
    const Case cases[] = {
        {"ZAVI", true},  {"IJL,ZAVI,XYZ", true}, {"IJLZAVIX", true}, {"zavi", false},
        {"Zavi", false}, {"ZAV,I", false},       {"", false},        {std::nullopt, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.cmd.value_or("(none)"));
        DeviceId model;
        model.setCommandSet(row.cmd);
        EXPECT_EQ(model.takesXmlCommand(), row.zavi);
    }
}

TEST(DeviceId, VersionIdentifierIsTheLastCharacter) {
    struct Case {
        std::optional<std::string> version;
        std::optional<std::string> identifier;
    };
    // The last character is taken whole as UTF-8: "1.0é" gives both bytes of é. An empty or
    // missing version gives none.
    const Case cases[] = {
        {"1.02B", "B"},     {"1.020", "0"},
        {"b", "b"},         {"1.0\xC3\xA9", "\xC3\xA9"},
        {"", std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.version.value_or("(none)"));
        EXPECT_EQ(versionIdentifier(row.version), row.identifier);
    }
}

} // namespace
} // namespace tov

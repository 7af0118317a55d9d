/*
 * Checks sameIdentifierIgnoringCase on single characters, empty strings and a multibyte UTF-8
 * sequence.
 */
#include "rom/IdentifierMatch.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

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
    // '@' and '`' differ by 0x20 just as A and a do, so a plain bit-flip comparison would wrongly
    // match them.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(sameIdentifierIgnoringCase(c.a, c.b), c.same);
    }
}

} // namespace
} // namespace tov

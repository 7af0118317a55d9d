/*
 * Checks the streaming SHA-256 hasher against known digests, and shows that reading a digest
 * midway does not end the stream.
 */
#include "text/Sha256Hasher.h"

#include <gtest/gtest.h>
#include <string>

namespace tov {
namespace {

std::span<const std::uint8_t> bytes(const std::string& text) {
    // Views the string's bytes without copying, so the span is valid only while the string lives.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Sha256Hasher, GivesTheStandardDigests) {
    struct Case {
        const char* name;
        std::string message;
        std::size_t repeat;
        const char* digest;
    };
    // The 56- and 112-byte messages land at padding and block edges. The million-byte case is fed
    // as 1000 updates of 1000 bytes to test input that arrives in pieces.
    const Case cases[] = {
        {"empty", "", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", 1, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896 bits",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmno"
         "pqrstnopqrstu",
         1, "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"a million a", std::string(1000, 'a'), 1000,
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Sha256Hasher hash;
        for (std::size_t i = 0; i < row.repeat; ++i) {
            hash.update(bytes(row.message));
        }
        EXPECT_EQ(hash.hexDigest(), row.digest);
        // byteCount adds up every update, here 1000 × 1000 for the last case.
        EXPECT_EQ(hash.byteCount(), row.message.size() * row.repeat);
    }
}

// hexDigest does not end the stream: after the digest of "ab", adding "c" gives the digest of
// "abc".
TEST(Sha256Hasher, ADigestMidwayLeavesTheStreamGoingOn) {
    Sha256Hasher hash;
    hash.update(bytes("ab"));
    EXPECT_EQ(hash.hexDigest(), "fb8e20fc2e4c3f248c60c39bd652f3c1347298bb977b8b4d5903b85055620603");
    hash.update(bytes("c"));
    EXPECT_EQ(hash.hexDigest(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
} // namespace tov

/*
 * Checks Sha256 against the standard digests, against a single whole update when the same message
 * is fed in pieces, and when a digest is taken partway through. Each test builds a fresh Sha256,
 * feeds it with update, then compares digest (raw or through hex) and byteCount.
 */
#include "sim/Sha256.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tov {
namespace {

// Views the string's characters as bytes without copying, so the span is valid only while text
// lives. Each use here passes it straight into update within the same expression.
std::span<const std::uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Sha256, GivesTheStandardDigests) {
    struct Case {
        const char* name;
        std::string message;
        std::size_t repeat;
        const char* digest;
    };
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
        Sha256 hash;
        // The million-a row feeds the same 1000-byte string 1000 times, so byteCount must keep
        // growing across calls: 1000 × 1000 = 1000000.
        for (std::size_t i = 0; i < row.repeat; ++i) {
            hash.update(bytes(row.message));
        }
        EXPECT_EQ(Sha256::hex(hash.digest()), row.digest);
        EXPECT_EQ(hash.byteCount(), row.message.size() * row.repeat);
    }
}

// Padding edges: a message that leaves 55, 56 or 64 bytes in the last block, fed in pieces of
// every size, gives the digest of one whole update.
TEST(Sha256, PiecesAndPaddingEdgesGiveTheDigestOfTheWhole) {
    // 119 and 120 are 64 + 55 and 64 + 56, the same edges one block later.
    for (const std::size_t size : {55U, 56U, 63U, 64U, 65U, 119U, 120U, 1000U}) {
        std::vector<std::uint8_t> message(size);
        for (std::size_t i = 0; i < size; ++i) {
            // Any varying pattern will do. The cast wraps i * 31 + 7 at 256, so bytes differ along
            // the message.
            message[i] = static_cast<std::uint8_t>(i * 31U + 7U);
        }
        Sha256 whole;
        whole.update(message);
        for (const std::size_t piece : {1U, 7U, 63U, 64U, 65U}) {
            SCOPED_TRACE(::testing::Message() << size << " bytes in pieces of " << piece);
            Sha256 split;
            for (std::size_t at = 0; at < size; at += piece) {
                // The last piece is cut to what remains. For example, 55 bytes in pieces of 7 give
                // seven pieces of 7 and one of 6.
                split.update(std::span(message).subspan(at, std::min(piece, size - at)));
            }
            // whole.digest() is taken once for each piece size. This works only because digest
            // leaves the stream usable, as the next test checks.
            EXPECT_EQ(split.digest(), whole.digest());
        }
    }
}

TEST(Sha256, ADigestMidwayLeavesTheStreamGoingOn) {
    Sha256 hash;
    hash.update(bytes("ab"));
    EXPECT_EQ(Sha256::hex(hash.digest()), "fb8e20fc2e4c3f248c60c39bd652f3c1347298bb977b8b4d5903b85055620603");
    hash.update(bytes("c"));
    // This must equal the abc digest, so the earlier digest of ab cannot have padded or ended the
    // running state.
    EXPECT_EQ(Sha256::hex(hash.digest()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
} // namespace tov

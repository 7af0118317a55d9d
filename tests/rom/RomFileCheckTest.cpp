/*
 * Tests checkRomFile by writing byte images of ROM files into a temporary folder and checking each
 * result. A valid file gives a filled RomFile model, and fields the check leaves alone pass
 * through as read. Each broken header field is rejected with its own failure kind and an exact
 * reason. Each case starts from romFileBytes of a two-printer header and changes a few bytes in
 * place with putUInt32 or putBytes, so only the field under test differs from a valid file. The
 * fields used here sit at fixed offsets: magic number at 0, information size at 4, data size at 8,
 * printer count at 12, and 32-byte printer names from 16.
 */
#include "rom/RomFileCheck.h"

#include "support/RomFixtures.h"
#include "support/TempFolder.h"

#include <functional>
#include <gtest/gtest.h>

namespace tov {
namespace {

using testing::Bytes;

// Header offsets of a file for two printers.
constexpr std::size_t kSecondName = 16 + 32;
// Two names fill bytes 16 to 80, so the version follows at 80, and the flush time sits 12 bytes
// past the version.
constexpr std::size_t kVersion2 = 16 + 64;
constexpr std::size_t kFlush2 = 16 + 64 + 12;

// Two printers give an information size of 36 + 32 x 2 = 100. With 10 data bytes the file is 110
// bytes long, the numbers the failure reasons below rely on.
RomHeader twoPrinterHeader() {
    RomHeader header = testing::sampleHeader(10);
    header.printerNames = {"Alpha 100", "Beta 200"};
    header.version = "3.10C";
    header.isPD = true;
    header.flushTime = 90;
    header.productID = 0x10E0;
    return header;
}

// One broken-header case: how to change the bytes, the failure kind it must give and, when the
// reason is not nullptr, the exact reason text.
struct CheckCase {
    const char* what;
    std::function<void(Bytes&)> change;
    RomCheckFailure failure;
    const char* reason; // exact, or nullptr when only the failure matters
};

class RomFileCheckTest : public ::testing::Test {
protected:
    // Writes the bytes to rom.dat, replacing the previous case's file, and checks that path.
    RomCheckResult check(const Bytes& bytes) {
        const auto path = folder_.path() / "rom.dat";
        testing::writeFile(path, bytes);
        return checkRomFile(path.string());
    }

    testing::TempFolder folder_;
};

TEST_F(RomFileCheckTest, AValidFileGivesAFilledModel) {
    const RomCheckResult result = check(testing::romFileBytes(twoPrinterHeader()));
    ASSERT_TRUE(result.passed()) << result.reason;
    const RomFile& model = *result.model;
    EXPECT_EQ(model.path(), (folder_.path() / "rom.dat").string());
    EXPECT_EQ(model.magicNumber(), 0x2495U);
    EXPECT_EQ(model.informationSize(), 100U);
    EXPECT_EQ(model.dataSize(), 10U);
    EXPECT_EQ(model.printerCount(), 2U);
    EXPECT_EQ(model.printerNames(), (std::vector<std::string>{"Alpha 100", "Beta 200"}));
    EXPECT_EQ(model.version(), "3.10C");
    EXPECT_TRUE(model.isPD());
    EXPECT_EQ(model.flushTime(), 90U);
    EXPECT_EQ(model.productId(), 0x10E0U);
    EXPECT_TRUE(result.reason.empty());
}

// Each case changes a field the check leaves alone. The file must still pass, and the model shows
// the value as read, except that a flush time of 0 is reported as 150.
TEST_F(RomFileCheckTest, UncheckedFieldsPassAsTheyAre) {
    const struct {
        const char* what;
        std::function<void(Bytes&)> change;
        std::function<void(const RomFile&)> expect;
    } cases[] = {
        {"flush time 0 becomes 150", [](Bytes& b) { testing::putUInt32(b, kFlush2, 0); },
         [](const RomFile& m) { EXPECT_EQ(m.flushTime(), 150U); }},
        {"empty version", [](Bytes& b) { testing::putBytes(b, kVersion2, Bytes(8, 0)); },
         [](const RomFile& m) { EXPECT_EQ(m.version(), ""); }},
        {"version not UTF-8",
         [](Bytes& b) {
             // 0xFF never occurs in UTF-8, so the version reads as no value, yet the file still
             // passes.
             testing::putBytes(b, kVersion2, {0xFF, 0});
         },
         [](const RomFile& m) { EXPECT_EQ(m.version(), std::nullopt); }},
        {"empty name", [](Bytes& b) { testing::putBytes(b, kSecondName, Bytes(32, 0)); },
         [](const RomFile& m) {
             EXPECT_EQ(m.printerNames(), (std::vector<std::string>{"Alpha 100", ""}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = testing::romFileBytes(twoPrinterHeader());
        c.change(bytes);
        const RomCheckResult result = check(bytes);
        ASSERT_TRUE(result.passed()) << result.reason;
        c.expect(*result.model);
    }
}

TEST_F(RomFileCheckTest, EachBrokenHeaderIsRejectedByItsCheck) {
    const CheckCase cases[] = {
        {"magic number", [](Bytes& b) { testing::putUInt32(b, 0, 0x2496); }, RomCheckFailure::MagicNumber,
         "magic number 0x2496 differs from 0x2495"},
        {"data size 0",
         [](Bytes& b) {
             // Cutting the data leaves 100 bytes, which matches information size 100 + data size
             // 0, so only the data size check can fail.
             b.resize(100);
             testing::putUInt32(b, 8, 0);
         },
         RomCheckFailure::DataSize, "ROM data size is 0"},
        {"printer count 0", [](Bytes& b) { testing::putUInt32(b, 12, 0); }, RomCheckFailure::PrinterCount,
         "printer count is 0"},
        {"file one byte longer", [](Bytes& b) { b.push_back(0); }, RomCheckFailure::FileLength,
         "file length 111 differs from information size + data size = 110"},
        {"file one byte shorter", [](Bytes& b) { b.pop_back(); }, RomCheckFailure::FileLength,
         "file length 109 differs from information size + data size = 110"},
        {"information size 101 for two printers",
         [](Bytes& b) {
             // 101 + 9 still sums to the file's 110 bytes, leaving the information size as the
             // only fault.
             testing::putUInt32(b, 4, 101);
             testing::putUInt32(b, 8, 9);
         },
         RomCheckFailure::InformationSize, "information size 101 differs from 36 + 32 x 2 printers = 100"},
        {"second name not UTF-8",
         [](Bytes& b) {
             // 0xC0 0x80 is an overlong encoding, which UTF-8 forbids, so only the first name
             // counts as valid.
             testing::putBytes(b, kSecondName, {'B', 0xC0, 0x80});
         },
         RomCheckFailure::PrinterNames, "only 1 of 2 printer names are valid UTF-8"},
        {"a file shorter than its header", [](Bytes& b) { b.resize(60); }, RomCheckFailure::FileLength,
         nullptr},
        // (I + D) mod 2^32 equals the length of this 60-byte file: the sum must not wrap.
        {"data size wrapping the sum to the file length",
         [](Bytes& b) {
             // 0xFFFFFFD8 is 4294967256; plus 100 it is 4294967356, which is 60 modulo 2^32. A
             // 32-bit sum would therefore falsely match the 60-byte file.
             b.resize(60);
             testing::putUInt32(b, 8, 0xFFFFFFD8);
         },
         RomCheckFailure::FileLength,
         "file length 60 differs from information size + data size = 4294967356"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = testing::romFileBytes(twoPrinterHeader());
        c.change(bytes);
        const RomCheckResult result = check(bytes);
        EXPECT_FALSE(result.passed());
        // A failed check never yields a model.
        EXPECT_EQ(result.model, nullptr);
        EXPECT_EQ(result.failure, c.failure) << result.reason;
        if (c.reason != nullptr) {
            EXPECT_EQ(result.reason, c.reason);
        }
    }
}

TEST_F(RomFileCheckTest, APrinterCountThatDoesNotFitIsRejectedBeforeAnyNameIsRead) {
    // Each count would make the reader walk millions of slots. The file is 100 bytes long and
    // information size + data size matches it, so only the count is wrong.
    const struct {
        std::uint32_t count;
        std::uint32_t informationSize;
    } cases[] = {
        {0xFFFFFFFF, 68},
        {0x08000000, 36}, // 36 + 32 x count is 36 in 32-bit arithmetic
        {0x08000001, 68}, // and this one 68
        {2, 68},
    };
    // Each count must end in an InformationSize failure. 0xFFFFFFFF wraps to 4, which still
    // differs from 68. Count 2 is the plain mismatch: 36 + 64 = 100 against 68.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Bytes bytes = testing::romFileBytes(testing::sampleHeader(32));
        ASSERT_EQ(bytes.size(), 100U);
        testing::putUInt32(bytes, 4, c.informationSize);
        // Keeps information size + data size at 100, so the file length check passes in every
        // case.
        testing::putUInt32(bytes, 8, 100 - c.informationSize);
        testing::putUInt32(bytes, 12, c.count);
        const RomCheckResult result = check(bytes);
        EXPECT_EQ(result.failure, RomCheckFailure::InformationSize) << result.reason;
    }
}

TEST_F(RomFileCheckTest, FilesThatCannotBeReadAreRejected) {
    // Having no path at all is its own failure, NoPath.
    EXPECT_EQ(checkRomFile(std::nullopt).failure, RomCheckFailure::NoPath);
    const RomCheckResult missing = checkRomFile((folder_.path() / "missing.dat").string());
    EXPECT_EQ(missing.failure, RomCheckFailure::CannotOpen);
    EXPECT_EQ(missing.reason, "cannot open the file: No such file or directory");
    // A folder fails on its first read, so it gives ReadError rather than CannotOpen.
    const RomCheckResult folder = checkRomFile(folder_.path().string());
    EXPECT_EQ(folder.failure, RomCheckFailure::ReadError);
    EXPECT_EQ(folder.reason, "read error at offset 0: Is a directory");
    for (const RomCheckResult* result : {&missing, &folder}) {
        // Open failures and read failures both count as unreadable.
        EXPECT_TRUE(result->unreadable());
        EXPECT_EQ(result->model, nullptr);
    }
}

TEST_F(RomFileCheckTest, RomModelWithRomPathGivesTheModelOrNone) {
    const auto good = folder_.path() / "good.dat";
    const auto bad = folder_.path() / "bad.dat";
    testing::writeRomFixture(good, testing::sampleHeader());
    Bytes bytes = testing::romFileBytes(testing::sampleHeader());
    // One extra byte makes the length mismatch, so romModelWithRomPath gives null for this file.
    bytes.push_back(0);
    testing::writeFile(bad, bytes);
    const std::shared_ptr<RomFile> model = romModelWithRomPath(good.string());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->version(), "1.00A");
    EXPECT_EQ(romModelWithRomPath(bad.string()), nullptr);
    EXPECT_EQ(romModelWithRomPath(std::nullopt), nullptr);
}

} // namespace
} // namespace tov

/*
 * Tests writeRomFile end to end. Every test writes into a fresh TempFolder and reads the result
 * back through checkRomFile, RomReader or the raw bytes from the fixtures. The writer is fed
 * either SeededRomData, whose bytes follow from a size and a seed, or FileRomData opened from an
 * image on disk. Failure cases check the reported reason. They also check that the folder holds
 * exactly what it held before, so a rejected write may leave neither a partial nor a temporary
 * file.
 */
#include "rom/RomFileWriter.h"

#include "rom/RomFileCheck.h"
#include "rom/RomReader.h"
#include "support/RomFixtures.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace tov {
namespace {

namespace fs = std::filesystem;

class RomFileWriterTest : public ::testing::Test {
protected:
    // Lists the folder's file names, sorted so that comparisons don't depend on the order
    // directory_iterator yields them.
    std::vector<std::string> folderContents() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::ranges::sort(names);
        return names;
    }

    testing::TempFolder folder_;
};

TEST_F(RomFileWriterTest, AWrittenFilePassesTheCheckWithItsFieldsAndData) {
    RomHeader header = testing::sampleHeader();
    // The second name is exactly 32 bytes, the longest a name slot holds; a 33-byte name is
    // rejected in the failure test below.
    header.printerNames = {"One", std::string(32, 'x')};
    // Eight bytes, the most the version slot takes; nine are rejected below.
    header.version = "12345678";
    header.isPD = true;
    // Written as 0, yet the checked model further down is expected to report a flush time of 150.
    header.flushTime = 0;
    header.productID = 0x10E0;
    const std::string path = (folder_.path() / "out.dat").string();
    // A size that is not a multiple of the writer's block.
    SeededRomData data(200003, 42);
    // The data size comes from the data source; the reason is streamed so a failed write shows
    // why.
    const RomWriteResult result = writeRomFile(path, header, data);
    ASSERT_TRUE(result.written) << result.reason;

    const RomCheckResult check = checkRomFile(path);
    ASSERT_TRUE(check.passed()) << check.reason;
    EXPECT_EQ(check.model->dataSize(), 200003U);
    EXPECT_EQ(check.model->printerNames(), header.printerNames);
    EXPECT_EQ(check.model->version(), "12345678");
    EXPECT_TRUE(check.model->isPD());
    EXPECT_EQ(check.model->flushTime(), 150U);
    EXPECT_EQ(check.model->productId(), 0x10E0U);

    RomReader editor(path);
    // The data starts right after the header, whose size the check reports: 100 bytes here for two
    // printers, 16 + 2 * 32 + 20.
    const auto region = editor.readAt(check.model->informationSize(), 200003);
    ASSERT_TRUE(region.has_value());
    ASSERT_EQ(region->size(), 200003U);
    // Samples the first and last data bytes and both sides of the 8 and 65536 boundaries against
    // the seeded generator.
    for (std::uint64_t i : {0ULL, 7ULL, 8ULL, 65535ULL, 65536ULL, 200002ULL}) {
        EXPECT_EQ((*region)[i], SeededRomData::byteAt(42, i)) << i;
    }
}

TEST_F(RomFileWriterTest, TheSameSeedGivesTheSameFileAndAnotherSeedAnother) {
    // Writes 4096 seeded bytes with the sample header under the given name and returns the file's
    // raw bytes.
    const auto write = [&](const std::string& name, std::uint64_t seed) {
        SeededRomData data(4096, seed);
        EXPECT_TRUE(writeRomFile((folder_.path() / name).string(), testing::sampleHeader(), data).written);
        return testing::readFile(folder_.path() / name);
    };
    const testing::Bytes first = write("a.dat", 1);
    EXPECT_EQ(write("b.dat", 1), first);
    EXPECT_NE(write("c.dat", 2), first);
    // The writer's output must equal the fixture encoding of the header followed by byteAt(1, i).
    // The header handed to the writer keeps sampleHeader's dataSize of 64, yet the file matches a
    // header of 4096, so the stored data size follows the data source.
    EXPECT_EQ(first, testing::romFileBytes([] {
                  RomHeader header = testing::sampleHeader();
                  header.dataSize = 4096;
                  return header;
              }()));
}

TEST_F(RomFileWriterTest, DataFromAFileIsCopiedByteForByte) {
    testing::Bytes image(100000);
    for (std::size_t i = 0; i < image.size(); ++i) {
        // Byte i is the low 8 bits of i * 7 + 3, e.g. i = 40 gives 283, stored as 27, so
        // neighbouring bytes differ and a shifted copy fails the comparison.
        image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    testing::writeFile(folder_.path() / "image.bin", image);
    std::string error;
    std::unique_ptr<FileRomData> data = FileRomData::open((folder_.path() / "image.bin").string(), error);
    ASSERT_NE(data, nullptr) << error;
    ASSERT_TRUE(writeRomFile((folder_.path() / "out.dat").string(), testing::sampleHeader(), *data).written);
    const testing::Bytes written = testing::readFile(folder_.path() / "out.dat");
    // 68 is the header size for sampleHeader's one printer, 16 + 32 + 20; the image must follow it
    // unchanged.
    ASSERT_EQ(written.size(), 68 + image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), written.begin() + 68));
}

TEST_F(RomFileWriterTest, AFailedWriteLeavesNothingBehind) {
    const struct {
        const char* what;
        std::function<void(RomHeader&)> change;
        // 1ULL << 32 is one past the largest count a 32-bit data size field can hold.
        std::uint64_t size;
        // The expected reason text, or nullptr when any non-empty reason is accepted.
        const char* reason;
    } cases[] = {
        {"a version of 9 bytes", [](RomHeader& h) { h.version = "123456789"; }, 10,
         "version \"123456789\" is 9 bytes long; at most 8 fit"},
        {"a name of 33 bytes",
         [](RomHeader& h) {
             // The first name is valid, so the rejection must come from the 33-byte second one.
             h.printerNames = {"ok", std::string(33, 'n')};
         },
         10, nullptr},
        {"a name that is not UTF-8", [](RomHeader& h) { h.printerNames = {"\xFF"}; }, 10, nullptr},
        {"a name holding a NUL", [](RomHeader& h) { h.printerNames = {std::string("a\0b", 3)}; }, 10,
         nullptr},
        {"no name", [](RomHeader& h) { h.printerNames.clear(); }, 10, nullptr},
        {"no data", [](RomHeader&) {}, 0, "the ROM data is empty"},
        {"more data than 32 bits count", [](RomHeader&) {}, 1ULL << 32, nullptr},
    };
    // A file already sits at the target, and every failed write must leave it exactly as it is.
    testing::writeFile(folder_.path() / "out.dat", {1, 2, 3});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RomHeader header = testing::sampleHeader();
        c.change(header);
        SeededRomData data(c.size, 1);
        const RomWriteResult result = writeRomFile((folder_.path() / "out.dat").string(), header, data);
        EXPECT_FALSE(result.written);
        EXPECT_FALSE(result.reason.empty());
        if (c.reason != nullptr) {
            EXPECT_EQ(result.reason, c.reason);
        }
        // Only out.dat may remain, so a failed write must leave no temporary file behind.
        EXPECT_EQ(folderContents(), std::vector<std::string>{"out.dat"});
        EXPECT_EQ(testing::readFile(folder_.path() / "out.dat"), (testing::Bytes{1, 2, 3}));
    }
}

TEST_F(RomFileWriterTest, AnUnwritableTargetGivesTheReason) {
    SeededRomData data(10, 1);
    // The parent folder doesn't exist, and the writer must not create it.
    const std::string target = (folder_.path() / "no-such-folder" / "out.dat").string();
    const RomWriteResult result = writeRomFile(target, testing::sampleHeader(), data);
    EXPECT_FALSE(result.written);
    // The reason carries the system's message for ENOENT.
    EXPECT_NE(result.reason.find("No such file or directory"), std::string::npos) << result.reason;
    EXPECT_TRUE(folderContents().empty());
}

} // namespace
} // namespace tov

/*
 * Exercises RomReader, which reads the header fields of a ROM data file at fixed little-endian
 * offsets and reads data ranges on demand. The layout runs as the hand-made file below spells it
 * out: magic at 0, information size at 4, data size at 8 and printer count at 12. Then come one
 * 32-byte name slot per printer and an 8-byte version slot, followed by the PD flag, flush time
 * and product ID in 4 bytes each. The tests cover short files, texts bounded by a NUL or the
 * slot's end and checked as UTF-8, reads past the end, a missing file, a read error, lengths above
 * 4 GiB and swapping the shared FileHandle.
 */
#include "rom/RomReader.h"

#include "rom/RomFile.h"
#include "support/RomFixtures.h"
#include "support/TempFolder.h"
#include "text/Utf8.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tov {
namespace {

using testing::Bytes;

class RomReaderTest : public ::testing::Test {
protected:
    // Writes the bytes into the temp folder and returns the path for a RomReader to open.
    std::string write(const Bytes& bytes, const std::string& name = "file.dat") {
        const auto path = folder_.path() / name;
        testing::writeFile(path, bytes);
        return path.string();
    }

    testing::TempFolder folder_;
};

// A file for one printer laid out byte by byte, without the library's encoder.
Bytes handMadeOnePrinterFile() {
    // 68 header bytes for one printer plus 3 data bytes, zero-filled so that unused slot bytes act
    // as NUL padding.
    Bytes bytes(68 + 3, 0);
    // Magic number, little-endian, read back as 0x2495.
    testing::putBytes(bytes, 0, {0x95, 0x24, 0x00, 0x00});
    // Information size 68 = 16 + 32 + 20.
    testing::putBytes(bytes, 4, {0x44, 0x00, 0x00, 0x00});
    // Data size: the 3 bytes appended at offset 68.
    testing::putBytes(bytes, 8, {0x03, 0x00, 0x00, 0x00});
    // Printer count 1, so exactly one name slot follows.
    testing::putBytes(bytes, 12, {0x01, 0x00, 0x00, 0x00});
    // Name slot spanning 16..47.
    testing::putBytes(bytes, 16, {'P', 'X', '-', '1'});
    // Version slot spanning 48..55, right after the single name slot.
    testing::putBytes(bytes, 48, {'2', '.', '0', '1', 'B'});
    // The PD flag, a nonzero byte at 56.
    bytes[56] = 0x01;
    // Flush time 0x012C = 300.
    testing::putBytes(bytes, 60, {0x2C, 0x01, 0x00, 0x00});
    // Product ID 0x10E0.
    testing::putBytes(bytes, 64, {0xE0, 0x10, 0x00, 0x00});
    testing::putBytes(bytes, 68, {0xAA, 0xBB, 0xCC});
    return bytes;
}

TEST_F(RomReaderTest, ReadsEveryFieldOfAOnePrinterFileAtItsOffset) {
    // Every field is checked against the offsets above; romSize is the whole file, 68 + 3 = 71.
    RomReader editor(write(handMadeOnePrinterFile()));
    EXPECT_EQ(editor.magicNumber(), 0x2495U);
    EXPECT_EQ(editor.romInformationSize(), 68U);
    EXPECT_EQ(editor.romDataSize(), 3U);
    EXPECT_EQ(editor.printerCount(), 1U);
    EXPECT_EQ(editor.printerNames(), std::vector<std::string>{"PX-1"});
    EXPECT_EQ(editor.romVersion(), "2.01B");
    EXPECT_TRUE(editor.isPD());
    EXPECT_EQ(editor.flushTime(), 300U);
    EXPECT_EQ(editor.productID(), 0x10E0U);
    EXPECT_EQ(editor.romSize(), 71U);
    EXPECT_EQ(editor.readAt(68, 3), (Bytes{0xAA, 0xBB, 0xCC}));
}

TEST_F(RomReaderTest, TheEncoderLaysOutTheSameBytesAsTheHandMadeFile) {
    RomHeader header;
    header.printerNames = {"PX-1"};
    header.version = "2.01B";
    header.isPD = true;
    header.flushTime = 300;
    header.productID = 0x10E0;
    header.dataSize = 3;
    // The encoder yields only the header; the data bytes are appended by hand so the two files can
    // be compared in full.
    Bytes encoded = encodeRomHeader(header);
    encoded.insert(encoded.end(), {0xAA, 0xBB, 0xCC});
    EXPECT_EQ(encoded, handMadeOnePrinterFile());
}

TEST_F(RomReaderTest, AShortFileGivesZerosForTheMissingBytesOfTheMagicNumber) {
    const struct {
        Bytes bytes;
        std::uint32_t magic;
    } cases[] = {
        {{}, 0},
        {{0x95}, 0x95},
        {{0x95, 0x24}, 0x2495},
        {{0x95, 0x24, 0x01}, 0x012495},
        {{0x95, 0x24, 0x01, 0x80}, 0x80012495},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        RomReader editor(write(c.bytes));
        // Missing bytes count as zero in the little-endian value, e.g. {0x95, 0x24, 0x01} gives
        // 0x012495.
        EXPECT_EQ(editor.magicNumber(), c.magic);
        EXPECT_EQ(editor.printerCount(), 0U);
        EXPECT_EQ(editor.productID(), 0U);
        // A slot past the end of an open file reads as an empty string, whereas a reader without a
        // file gives nullopt.
        EXPECT_EQ(editor.romVersion(), "");
    }
}

TEST_F(RomReaderTest, APrinterCountOfZeroGivesNoNamesAndTheVersionAtOffset16) {
    // With no name slots the fixed fields move up: version at 16, PD flag at 24, flush time at 28,
    // product ID at 32.
    Bytes bytes(40, 0);
    testing::putUInt32(bytes, 0, 0x2495);
    testing::putBytes(bytes, 16, {'9', '.', '9', 'Z'});
    bytes[24] = 1;
    testing::putUInt32(bytes, 28, 77);
    testing::putUInt32(bytes, 32, 0x4321);
    RomReader editor(write(bytes));
    // A printer count of zero gives nullopt rather than an empty list.
    EXPECT_EQ(editor.printerNames(), std::nullopt);
    EXPECT_EQ(editor.romVersion(), "9.9Z");
    EXPECT_TRUE(editor.isPD());
    EXPECT_EQ(editor.flushTime(), 77U);
    EXPECT_EQ(editor.productID(), 0x4321U);
}

TEST_F(RomReaderTest, TextsAreTakenUpToTheFirstNulOrTheWholeSlot) {
    const std::string fullName(32, 'N');
    const struct {
        const char* what;
        Bytes nameSlot;
        Bytes versionSlot;
        std::vector<std::string> names;
        std::optional<std::string> version;
    } cases[] = {
        {"slots without NUL", Bytes(32, 'N'), Bytes(8, 'V'), {fullName}, std::string(8, 'V')},
        {"NUL inside", {'a', 'b', 0, 'c'}, {'1', 0, '2'}, {"ab"}, "1"},
        {"all NUL", Bytes(32, 0), Bytes(8, 0), {""}, ""},
        {"UTF-8 text",
         {0xC3, 0xA9, 't', 0xC3, 0xA9},
         {'v', 0xE2, 0x82, 0xAC},
         {"\xC3\xA9t\xC3\xA9"},
         "v\xE2\x82\xAC"},
        {"bytes that are not UTF-8", {'a', 0xFF, 'b'}, {0xC3, 0x28}, {}, std::nullopt},
        {"a sequence cut by the slot's end",
         Bytes(32, 'N'),
         {'1', '2', '3', '4', '5', '6', '7', 0xC3},
         {fullName},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A 4-byte data size; the flush time of 40 comes from sampleHeader.
        RomHeader header = testing::sampleHeader(4);
        Bytes bytes = testing::romFileBytes(header);
        // Each slot is cleared before the case's bytes go in, so shorter case slots aren't
        // followed by leftover fixture text.
        testing::putBytes(bytes, 16, Bytes(32, 0));
        testing::putBytes(bytes, 16, c.nameSlot);
        testing::putBytes(bytes, 48, Bytes(8, 0));
        testing::putBytes(bytes, 48, c.versionSlot);
        RomReader editor(write(bytes));
        EXPECT_EQ(editor.printerNames(), c.names);
        EXPECT_EQ(editor.romVersion(), c.version);
        EXPECT_EQ(editor.flushTime(), 40U); // the fields behind the slots stay in their places
    }
}

TEST_F(RomReaderTest, ANameSlotThatIsNotUtf8IsLeftOutAndTheFieldsBehindStayInPlace) {
    RomHeader header = testing::sampleHeader(8);
    header.printerNames = {"First", "Second", "Third"};
    header.productID = 0x10D6;
    Bytes bytes = testing::romFileBytes(header);
    // The second name slot starts at 16 + 32; with three printers the version slot is at 16 + 3 *
    // 32 = 112.
    testing::putBytes(bytes, 16 + 32, {0xFE, 0xFF});
    RomReader editor(write(bytes));
    // The bad name is dropped from the list, but the version and product ID are still read at
    // offsets set by the printer count.
    EXPECT_EQ(editor.printerNames(), (std::vector<std::string>{"First", "Third"}));
    EXPECT_EQ(editor.romVersion(), "1.00A");
    EXPECT_EQ(editor.productID(), 0x10D6U);
}

TEST_F(RomReaderTest, NameSlotsPastTheEndOfTheFileGiveEmptyNames) {
    Bytes bytes(16 + 32, 0);
    // The printer count is 3, but the 48-byte file holds only the first name slot; slots past the
    // end read as empty names, and so does the version.
    testing::putUInt32(bytes, 12, 3);
    testing::putBytes(bytes, 16, {'O', 'n', 'e'});
    RomReader editor(write(bytes));
    EXPECT_EQ(editor.printerNames(), (std::vector<std::string>{"One", "", ""}));
    EXPECT_EQ(editor.romVersion(), "");
}

TEST_F(RomReaderTest, FlushTimeZeroIsReadAsStored) {
    RomHeader header = testing::sampleHeader();
    header.flushTime = 0;
    RomReader editor(write(testing::romFileBytes(header)));
    // No substitute value on reading: the stored zero comes back as zero.
    EXPECT_EQ(editor.flushTime(), 0U);
}

TEST_F(RomReaderTest, ReadRomDataWithOffsetStopsAtTheEndOfTheFile) {
    const Bytes bytes{1, 2, 3, 4, 5, 6};
    const struct {
        std::uint64_t offset;
        long length;
        Bytes expected;
    } cases[] = {
        {0, 6, bytes}, {0, 100, bytes},      {4, 100, {5, 6}}, {2, 2, {3, 4}}, {6, 1, {}},
        {7, 1, {}},    {UINT64_MAX, 10, {}}, {0, 0, {}},       {0, -5, {}},
    };
    RomReader editor(write(bytes));
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.offset << " length " << c.length);
        EXPECT_EQ(editor.readAt(c.offset, c.length), c.expected);
    }
    // For this 6-byte file romData is expected to give the whole file.
    EXPECT_EQ(editor.romData(), bytes);
}

TEST_F(RomReaderTest, ReadIntoFillsTheBufferAsFarAsTheFileGoesAndLeavesTheRest) {
    const Bytes bytes{1, 2, 3, 4, 5, 6};
    const struct {
        std::uint64_t offset;
        std::size_t size;
        std::size_t read;
        Bytes buffer; // afterwards; it starts as all 0xEE
    } cases[] = {
        {0, 6, 6, bytes},
        {0, 8, 6, {1, 2, 3, 4, 5, 6, 0xEE, 0xEE}},
        {4, 3, 2, {5, 6, 0xEE}},
        {2, 2, 2, {3, 4}},
        {6, 2, 0, {0xEE, 0xEE}},
        {UINT64_MAX, 2, 0, {0xEE, 0xEE}},
        {0, 0, 0, {}},
    };
    RomReader editor(write(bytes));
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.offset << " size " << c.size);
        // Buffer bytes beyond what the file supplies keep the 0xEE sentinel, which shows that
        // readInto leaves them untouched.
        Bytes buffer(c.size, 0xEE);
        EXPECT_EQ(editor.readInto(c.offset, buffer), c.read);
        EXPECT_EQ(buffer, c.buffer);
    }
    // Reaching the end of the file early isn't recorded as a read failure.
    EXPECT_FALSE(editor.readFailure().has_value());
}

TEST_F(RomReaderTest, AnEditorWithoutAHandleGivesZerosAndNone) {
    // The path doesn't exist, so there is no handle and the open error is ENOENT.
    RomReader editor((folder_.path() / "missing.dat").string());
    EXPECT_EQ(editor.handle(), nullptr);
    EXPECT_EQ(editor.openError(), ENOENT);
    // Byte-returning and text getters give nullopt, and numeric getters give 0 or false.
    EXPECT_EQ(editor.romData(), std::nullopt);
    EXPECT_EQ(editor.romSize(), 0U);
    EXPECT_EQ(editor.magicNumber(), 0U);
    EXPECT_EQ(editor.romInformationSize(), 0U);
    EXPECT_EQ(editor.romDataSize(), 0U);
    EXPECT_EQ(editor.printerCount(), 0U);
    EXPECT_EQ(editor.printerNames(), std::nullopt);
    EXPECT_EQ(editor.romVersion(), std::nullopt);
    EXPECT_FALSE(editor.isPD());
    EXPECT_EQ(editor.flushTime(), 0U);
    EXPECT_EQ(editor.productID(), 0U);
    EXPECT_EQ(editor.readAt(0, 4), std::nullopt);
    Bytes buffer(4, 0xEE);
    EXPECT_EQ(editor.readInto(0, buffer), std::nullopt);
    EXPECT_EQ(editor.fileLength(), std::nullopt);
}

TEST_F(RomReaderTest, AReadErrorGivesNoneAndIsKept) {
    // Opening a folder succeeds, but reading it fails with EISDIR.
    RomReader editor(folder_.path().string()); // a folder opens, but reading it fails
    ASSERT_NE(editor.handle(), nullptr);
    EXPECT_EQ(editor.readAt(0, 4), std::nullopt);
    // A failed read yields 0 for the magic number, like missing bytes do.
    EXPECT_EQ(editor.magicNumber(), 0U);
    ASSERT_TRUE(editor.readFailure().has_value());
    EXPECT_EQ(editor.readFailure()->error, EISDIR);

    // A second reader starts without a recorded failure, so the offset checked below comes from
    // its own read at 8.
    RomReader streaming(folder_.path().string());
    Bytes buffer(4, 0xEE);
    EXPECT_EQ(streaming.readInto(8, buffer), std::nullopt);
    ASSERT_TRUE(streaming.readFailure().has_value());
    EXPECT_EQ(streaming.readFailure()->error, EISDIR);
    // The failure record keeps the offset of the read that failed.
    EXPECT_EQ(streaming.readFailure()->offset, 8U);
}

TEST_F(RomReaderTest, RomSizeKeepsTheLow32BitsOfALengthAbove4GiB) {
    const std::string path = write({});
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // Grows the empty file to 2^32 + 5 bytes; if the file system can't, the test is skipped.
        const bool grown = ::ftruncate(fd, (off_t{1} << 32) + 5) == 0;
        ::close(fd);
        if (!grown) {
            GTEST_SKIP() << "the file system holds no sparse file of 4 GiB";
        }
    }
    RomReader editor(path);
    EXPECT_EQ(editor.fileLength(), (std::uint64_t{1} << 32) + 5);
    // fileLength keeps the full 64-bit length, while romSize keeps only its low 32 bits: 5.
    EXPECT_EQ(editor.romSize(), 5U);
    // Two bytes remain after 2^32 + 3, and the sparse region reads as zeros.
    EXPECT_EQ(editor.readAt((std::uint64_t{1} << 32) + 3, 10), (Bytes{0, 0}));
}

TEST_F(RomReaderTest, SetTovRomHandleSwitchesFilesWithoutClosingTheOldHandle) {
    RomReader editor(write({0x11, 0x22, 0x33, 0x44}, "a.dat"));
    const std::shared_ptr<FileHandle> first = editor.handle();
    RomReader other(write({0x55, 0x66, 0x77, 0x88}, "b.dat"));
    // Both readers now share the second file's handle, so the magic below is bytes 55 66 77 88
    // read little-endian.
    editor.setHandle(other.handle());
    EXPECT_EQ(editor.magicNumber(), 0x88776655U);
    std::array<std::uint8_t, 2> bytes{};
    // The handle kept in first can still read the original file.
    EXPECT_EQ(first->readAt(2, bytes).bytesRead, 2U); // still open
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 2>{0x33, 0x44}));
}

TEST(RomFile, VersionIdentifierIsTheLastCharacter) {
    const struct {
        std::optional<std::string> version;
        std::optional<std::string> identifier;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"A", "A"},
        {"1.20", "0"},
        {"1.0b", "b"},
        {"1.0\xC3\xA9", "\xC3\xA9"},
        {"v\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.value_or("(none)"));
        // The identifier is the last code point, so multibyte endings are kept whole; an empty or
        // absent version gives nullopt.
        EXPECT_EQ(versionIdentifier(c.version), c.identifier);
    }
}

} // namespace
} // namespace tov

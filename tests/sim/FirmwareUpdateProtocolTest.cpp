/*
 * Tests for the simulated printer's firmware-update protocol, driven through an UpdateBench that
 * joins a host link, a simulated USB bus with its own clock, and the printer. The host first sends
 * a shift command, either two blocks or one XML command. The printer then leaves the bus and, by
 * its settings, stays away, returns in normal mode, or returns in flush mode after a set time. In
 * flush mode it takes the ROM data region and starts writing once the expected byte count is in.
 * Tests check the protocol's record of received data, timed state changes, byte count and SHA-256
 * digest.
 */
#include "rom/RomFileWriter.h"
#include "rom/RomReader.h"
#include "sim/ShiftCommandBytes.h"
#include "support/TempFolder.h"
#include "tests/sim/support/HostCommands.h"
#include "tests/sim/support/UpdateBench.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

constexpr std::uint16_t kProductID = UpdateBench::kProductID;

// Joins two messages into the bytes of a single transfer.
std::vector<std::uint8_t> concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Truncates to size, for instance to drop a command's last byte.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// Flips bit 0x20 of one byte, so the message keeps its length but no longer matches; at throws if
// index is past the end.
std::vector<std::uint8_t> changed(std::vector<std::uint8_t> bytes, std::size_t index) {
    bytes.at(index) ^= 0x20U;
    return bytes;
}

// Keeps only the states of the recorded changes, without their times, so the sequence can be
// compared.
std::vector<PrinterState> statesOf(const FirmwareUpdateRecord& record) {
    std::vector<PrinterState> states;
    for (const StateChange& change : record.states) {
        states.push_back(change.state);
    }
    return states;
}

// With the printer never returning, isPresent after the messages shows whether a shift happened.
FirmwareUpdateSettings neverReturning() {
    FirmwareUpdateSettings settings;
    settings.shiftReturn = ShiftReturn::Never;
    return settings;
}

// The printer recognises commands by comparing them with its own copies, so these must equal the
// host's bytes exactly. The XML command ends with a zero byte and, with host name printers.test,
// is 335 bytes long.
TEST(ShiftCommandBytes, ThePrintersCopyIsTheHostsByteForByte) {
    EXPECT_EQ(printerSettingsBlock(), hostSettingsBlock());
    EXPECT_EQ(printerSettingsBlock().size(), 83U);
    EXPECT_EQ(printerUpdateModeBlock(), hostUpdateModeBlock());
    EXPECT_EQ(printerUpdateModeBlock().size(), 35U);
    EXPECT_EQ(printerXmlUpdateCommand(kVendorHost), hostXmlCommand());
    EXPECT_EQ(printerXmlUpdateCommand("printers.test").size(), 335U);
    EXPECT_EQ(printerXmlUpdateCommand(kVendorHost).back(), 0);
}

// A command is recognised only as a whole transfer equal to the expected bytes. Both blocks in one
// transfer, a cut or changed byte, an extra byte or another host name all fail. block2 shifts only
// when the transfer just before it was block1, so a repeated block1 is fine but any other data in
// between breaks the pair.
TEST(FirmwareUpdateProtocol, ShiftsOnAWholeCommandInItsOrderOnly) {
    const std::vector<std::uint8_t> block1 = hostSettingsBlock();
    const std::vector<std::uint8_t> block2 = hostUpdateModeBlock();
    const std::vector<std::uint8_t> xml = hostXmlCommand();
    using Messages = std::vector<std::vector<std::uint8_t>>;
    using Names = std::vector<std::string>;
    struct Case {
        const char* name;
        Messages messages;
        Names commands;
        bool shifts;
    };
    const Case cases[] = {
        {"the two blocks", {block1, block2}, {"block1", "block2"}, true},
        {"the XML command", {xml}, {"xml"}, true},
        {"block1 twice, then block2", {block1, block1, block2}, {"block1", "block1", "block2"}, true},
        {"block2 alone", {block2}, {"block2"}, false},
        {"block2 before block1", {block2, block1}, {"block2", "block1"}, false},
        {"other data between the blocks", {block1, bytesOf("\x1B@"), block2}, {"block1", "block2"}, false},
        {"block1 cut short", {cut(block1, 82), block2}, {"block2"}, false},
        {"block1 with a byte changed", {changed(block1, 20), block2}, {"block2"}, false},
        {"block2 with a byte more", {block1, concat(block2, {0})}, {"block1"}, false},
        {"both blocks in one transfer", {concat(block1, block2)}, {}, false},
        {"the XML command without its zero byte", {cut(xml, xml.size() - 1)}, {}, false},
        {"the XML command on another host", {hostXmlCommand("printers.example")}, {}, false},
        {"the XML command with a byte changed", {changed(xml, 200)}, {}, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        UpdateBench bench(neverReturning());
        // The printer accepts every transfer, so the send succeeds whether or not it shifted.
        ASSERT_EQ(bench.sendMessages(row.messages), Status::Success); // the printer takes everything
        const FirmwareUpdateRecord record = bench.protocol->record();
        EXPECT_EQ(record.commandNames(), row.commands);
        EXPECT_EQ(bench.printer->isPresent(), !row.shifts);
        EXPECT_EQ(record.state(), row.shifts ? PrinterState::LeftBus : PrinterState::Normal);
        EXPECT_EQ(record.romBytes, 0U);
        bench.usb.expectNothingHeld();
    }
}

// Consecutive unrecognised transfers merge into one run: three hello transfers make 15 bytes in 3
// transfers. The log order is hello, block1, counting, block2. firstBytes shows at most the first
// 16 bytes in hex, so the 20 counting bytes show as 00 to 0f. block2 is logged but ignored, since
// counting broke the pair.
TEST(FirmwareUpdateProtocol, LogsOtherDataInNormalModeAndOtherwiseIgnoresIt) {
    UpdateBench bench(neverReturning());
    std::vector<std::uint8_t> counting(20);
    for (std::size_t i = 0; i < counting.size(); ++i) {
        counting[i] = static_cast<std::uint8_t>(i);
    }
    const std::vector<std::uint8_t> hello = bytesOf("hello");
    ASSERT_EQ(bench.sendMessages({hello, hello, hello, hostSettingsBlock(), counting, hostUpdateModeBlock()}),
              Status::Success);
    const FirmwareUpdateRecord record = bench.protocol->record();
    ASSERT_EQ(record.received.size(), 4U);
    EXPECT_EQ(record.received[0].name, ReceivedData::kUnrecognised);
    EXPECT_EQ(record.received[0].size, 15U); // three transfers in a row make one run
    EXPECT_EQ(record.received[0].transfers, 3U);
    EXPECT_EQ(record.received[0].firstBytes, "68 65 6c 6c 6f");
    EXPECT_EQ(record.received[2].size, 20U);
    EXPECT_EQ(record.received[2].firstBytes, "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f");
    EXPECT_EQ(record.received[3].name, "block2");
    EXPECT_EQ(record.received[3].ignoredBecause, "block2 without block1 right before it");
    EXPECT_TRUE(bench.printer->isPresent());
    EXPECT_EQ(bench.poll(), RomMode::NormalReady);
}

// Without returnProductID the printer comes back under its own ID. With 0x10D6 it comes back under
// that ID, and the old one is no longer found. appearance reads 2 after it has left and come back
// once.
TEST(FirmwareUpdateProtocol, LeavesAtOnceAndComesBackInFlushModeUnderTheSetProductID) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::uint8_t>> command;
        std::optional<std::uint16_t> returnProductID;
        std::uint16_t expectedProductID;
    };
    const Case cases[] = {
        {"blocks, same product ID", {hostSettingsBlock(), hostUpdateModeBlock()}, std::nullopt, kProductID},
        {"XML command, back as 0x10D6", {hostXmlCommand()}, 0x10D6, 0x10D6},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        FirmwareUpdateSettings settings;
        settings.returnAfterSeconds = 12.0;
        settings.returnProductID = row.returnProductID;
        UpdateBench bench(settings);
        ASSERT_EQ(bench.poll(), RomMode::NormalReady);
        ASSERT_EQ(bench.sendMessages(row.command), Status::Success);
        ASSERT_TRUE(bench.awaitFlushMode(row.expectedProductID));
        EXPECT_EQ(bench.printer->productID(), row.expectedProductID);
        EXPECT_EQ(bench.printer->appearance(), 2U);
        if (row.expectedProductID != kProductID) {
            EXPECT_EQ(bench.link.findPrinter(kProductID), Status::PrinterNotFound);
        }
        const FirmwareUpdateRecord record = bench.protocol->record();
        ASSERT_EQ(statesOf(record),
                  (std::vector{PrinterState::Normal, PrinterState::LeftBus, PrinterState::Flush}));
        // It left when the command came, and came back exactly the set time later.
        EXPECT_DOUBLE_EQ(record.states[1].seconds, record.received.back().seconds);
        // Times come from the simulated clock, so the 12 s gap holds exactly.
        EXPECT_DOUBLE_EQ(record.states[2].seconds - record.states[1].seconds, 12.0);
        bench.usb.expectNothingHeld();
    }
}

// With Never, poll finds no printer and gives nothing. With NormalMode, poll reports normal ready.
// Neither reaches flush mode.
TEST(FirmwareUpdateProtocol, AfterTheShiftItMayNeverComeBackOrComeBackInNormalMode) {
    struct Case {
        const char* name;
        ShiftReturn shiftReturn;
        std::optional<RomMode> modeAfterwards;
        std::vector<PrinterState> states;
    };
    const Case cases[] = {
        {"never back", ShiftReturn::Never, std::nullopt, {PrinterState::Normal, PrinterState::LeftBus}},
        {"back in normal mode",
         ShiftReturn::NormalMode,
         RomMode::NormalReady,
         {PrinterState::Normal, PrinterState::LeftBus, PrinterState::Normal}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        FirmwareUpdateSettings settings;
        settings.shiftReturn = row.shiftReturn;
        settings.returnAfterSeconds = 8.0;
        UpdateBench bench(settings);
        ASSERT_EQ(bench.sendMessages({hostXmlCommand()}), Status::Success);
        EXPECT_FALSE(bench.awaitFlushMode(kProductID));
        EXPECT_EQ(bench.poll(), row.modeAfterwards);
        EXPECT_EQ(statesOf(bench.protocol->record()), row.states);
    }
}

// A ROM data file on disk, and its ROM data region as the host sends it.
class RomFile : public ::testing::Test {
protected:
    // Writes a ROM file and reads back its data region, which starts right after the information
    // block and spans the data size. It keeps that region's SHA-256 digest to compare with what
    // the printer received.
    void SetUp() override {
        RomHeader header;
        header.printerNames = {"IJ-100"};
        header.version = "1.030";
        header.productID = kProductID;
        header.flushTime = 60;
        SeededRomData data(kDataSize, 5);
        ASSERT_TRUE(writeRomFile(path.string(), header, data).written);
        RomReader editor(path.string());
        const std::optional<std::vector<std::uint8_t>> bytes =
            editor.readAt(editor.romInformationSize(), static_cast<long>(editor.romDataSize()));
        ASSERT_TRUE(bytes.has_value());
        region = *bytes;
        ASSERT_EQ(region.size(), kDataSize);
        Sha256Hasher hash;
        hash.update(region);
        regionDigest = hash.hexDigest();
    }

    static constexpr std::uint64_t kDataSize = 100'000; // not a whole number of blocks
    testing::TempFolder folder;
    // path is initialised from folder, so folder must stay declared above it, because members are
    // built in declaration order.
    std::filesystem::path path = folder.path() / "IJ100-1.030.dat";
    std::vector<std::uint8_t> region;
    std::string regionDigest;
};

// The full path: shift by blocks, return as 0x10D6 after 15 s, open the link under the new ID,
// send all 100000 bytes, then sleep through the 40 s write. The record must show five states,
// exactly the write time between Writing and Finished, the digest of the sent region, and no
// faults.
TEST_F(RomFile, AWholeUpdateThroughTheLink) {
    FirmwareUpdateSettings settings;
    settings.returnAfterSeconds = 15.0;
    settings.returnProductID = 0x10D6;
    settings.expectedRomBytes = kDataSize;
    settings.writeSeconds = 40.0;
    UpdateBench bench(settings);
    ASSERT_EQ(bench.sendMessages({hostSettingsBlock(), hostUpdateModeBlock()}), Status::Success);
    ASSERT_TRUE(bench.awaitFlushMode(0x10D6));
    ASSERT_EQ(bench.link.open(0x10D6), Status::Success);
    EXPECT_EQ(bench.sendRomData(region), kDataSize);
    bench.usb.clock.sleepFor(40.0);
    EXPECT_EQ(bench.readMode(), RomMode::WritingFinished);
    bench.link.close();

    const FirmwareUpdateRecord record = bench.protocol->record();
    EXPECT_EQ(record.commandNames(), (std::vector<std::string>{"block1", "block2"}));
    EXPECT_EQ(record.romBytes, kDataSize);
    EXPECT_EQ(record.romDigest, regionDigest);
    ASSERT_EQ(statesOf(record), (std::vector{PrinterState::Normal, PrinterState::LeftBus, PrinterState::Flush,
                                             PrinterState::Writing, PrinterState::Finished}));
    EXPECT_DOUBLE_EQ(record.states[4].seconds - record.states[3].seconds, 40.0);
    EXPECT_TRUE(record.faults.empty());
    bench.usb.expectNothingHeld();
}

// One byte short of expectedRomBytes keeps the printer in Flush, and the last byte starts writing
// at once. After writeSeconds the mode reports the outcome: Failed5 maps to FlushFailed and
// Failed6 to FlushError. The digest covers every received byte whatever the outcome.
TEST_F(RomFile, WritesOnceAllExpectedBytesAreInAndReportsTheOutcome) {
    struct Case {
        const char* name;
        WriteOutcome outcome;
        RomMode mode;
        PrinterState state;
    };
    const Case cases[] = {
        {"finished", WriteOutcome::Finished, RomMode::WritingFinished, PrinterState::Finished},
        {"failed, mode 5", WriteOutcome::Failed5, RomMode::FlushFailed, PrinterState::Failed},
        {"failed, mode 6", WriteOutcome::Failed6, RomMode::FlushError, PrinterState::Failed},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        FirmwareUpdateSettings settings;
        settings.startInFlushMode = true;
        settings.expectedRomBytes = kDataSize;
        settings.writeSeconds = 20.0;
        settings.writeOutcome = row.outcome;
        UpdateBench bench(settings);
        ASSERT_EQ(bench.link.open(kProductID), Status::Success);
        ASSERT_EQ(bench.readMode(), RomMode::Flush);
        const std::span<const std::uint8_t> all(region);
        ASSERT_EQ(bench.sendRomData(all.first(kDataSize - 1)), kDataSize - 1);
        EXPECT_EQ(bench.protocol->record().state(), PrinterState::Flush); // one byte short: no writing
        ASSERT_EQ(bench.sendRomData(all.last(1)), 1U);
        EXPECT_EQ(bench.protocol->record().state(), PrinterState::Writing);
        bench.usb.clock.sleepFor(20.0);
        EXPECT_EQ(bench.readMode(), row.mode);
        EXPECT_EQ(bench.protocol->record().state(), row.state);
        EXPECT_EQ(bench.protocol->record().romDigest, regionDigest);
        bench.link.close();
    }
}

// With no expectedRomBytes the printer never starts writing, however long the clock runs. Setting
// the count afterwards to what it already holds starts writing immediately.
TEST(FirmwareUpdateProtocol, WithoutAnExpectedSizeItTakesDataForEver) {
    FirmwareUpdateSettings settings;
    settings.startInFlushMode = true;
    settings.writeSeconds = 1000.0;
    UpdateBench bench(settings);
    ASSERT_EQ(bench.link.open(kProductID), Status::Success);
    const std::vector<std::uint8_t> data(5 * UpdateBench::kBlockSize, 0x5A);
    EXPECT_EQ(bench.sendRomData(data), data.size());
    bench.usb.clock.sleepFor(10.0);
    EXPECT_EQ(bench.readMode(), RomMode::Flush);
    EXPECT_EQ(bench.protocol->record().romBytes, data.size());
    // Told later, it writes at once: it has them all already.
    bench.protocol->setExpectedRomBytes(data.size());
    EXPECT_EQ(bench.readMode(), RomMode::Flush); // writing shows "80" too
    EXPECT_EQ(bench.protocol->record().state(), PrinterState::Writing);
    bench.link.close();
}

TEST(FirmwareUpdateProtocol, APacedPipeHoldsEachTransferOnThePrintersClock) {
    // A rate of 0 means no pacing, so there are no sleeps. At 8192 bytes per second the printer's
    // clock sleeps once per transfer, ten times in all. The 5 s total equals 10 blocks × 4096
    // bytes / 8192, so the expectation assumes kBlockSize is 4096.
    for (const double bytesPerSecond : {0.0, 8192.0}) {
        SCOPED_TRACE(bytesPerSecond);
        FirmwareUpdateSettings settings;
        settings.startInFlushMode = true;
        settings.bytesPerSecond = bytesPerSecond;
        UpdateBench bench(settings);
        ASSERT_EQ(bench.link.open(kProductID), Status::Success);
        // The counts are taken after open, so only the sleeps of the data transfer are measured.
        const int sleepsBefore = bench.usb.clock.sleeps();
        const double sleptBefore = bench.usb.clock.sleptSeconds();
        const std::vector<std::uint8_t> data(10 * UpdateBench::kBlockSize, 1);
        EXPECT_EQ(bench.sendRomData(data), data.size());
        const bool paced = bytesPerSecond > 0.0;
        EXPECT_EQ(bench.usb.clock.sleeps() - sleepsBefore, paced ? 10 : 0);
        EXPECT_DOUBLE_EQ(bench.usb.clock.sleptSeconds() - sleptBefore, paced ? 5.0 : 0.0);
        bench.link.close();
    }
}

} // namespace
} // namespace tov

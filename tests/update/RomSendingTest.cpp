#include "UpdateFixture.h"
#include "rom/RomDataSource.h"
#include "rom/RomHeader.h"

#include <algorithm>
#include <fstream>

namespace tov {
namespace {

constexpr std::uint64_t kBlockSize = 4096;

// Transfers of ROM data: those after the shift commands.
std::vector<std::size_t> romTransferSizes(const VirtualPrinter& printer, std::size_t commands) {
    std::vector<std::size_t> sizes;
    const auto transfers = printer.bulkOutTransfers();
    for (std::size_t i = commands; i < transfers.size(); ++i) {
        sizes.push_back(transfers[i].size());
    }
    return sizes;
}

class RegionSizeTest : public UpdateFixture, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(RegionSizeTest, SendsTheWholeRegionInBlocksAndTheBarEndsAtExactly100) {
    const std::uint32_t dataSize = GetParam();
    writeRom("fw.dat", kProductId, kRomVersion, dataSize);
    attachUpdatingPrinter(updateSettings(dataSize));
    passStepOne();
    runUpdate();

    EXPECT_EQ(endStatus(), Status::Success);
    EXPECT_EQ(update->state(), ProgressState::RomSuccess);
    const FirmwareUpdateRecord record = protocol->record();
    EXPECT_EQ(record.romBytes, dataSize);
    EXPECT_EQ(record.romDigest, romDataDigest(dataSize));

    // One transfer per block of 4096 bytes, the last one as long as what is left.
    const std::uint64_t blocks = (dataSize + kBlockSize - 1) / kBlockSize;
    std::vector<std::size_t> expectedSizes(blocks, kBlockSize);
    expectedSizes.back() = dataSize - (blocks - 1) * kBlockSize;
    EXPECT_EQ(romTransferSizes(*printer, 2), expectedSizes);

    // The bar moves after every block, to the share of the region sent.
    ASSERT_EQ(seen->sendBar.size(), blocks);
    for (std::size_t block = 0; block < blocks; ++block) {
        const double sent = static_cast<double>(std::min<std::uint64_t>((block + 1) * kBlockSize, dataSize));
        EXPECT_EQ(seen->sendBar[block].value, static_cast<float>(sent / dataSize * 100.0)) << "block " << block;
    }
    EXPECT_EQ(seen->sendBar.back().value, 100.0);
    expectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(Sending, RegionSizeTest, ::testing::Values(10000U, 3 * 4096U, 4096U, 1U, 4097U),
                         [](const auto& row) { return std::to_string(row.param) + "Bytes"; });

class RomSendingTest : public UpdateFixture {
protected:
    // Settings of a printer whose bulk-out pipe takes the kDataSize bytes in 40 s.
    static FirmwareUpdateSettings pacedSettings() {
        FirmwareUpdateSettings settings = updateSettings();
        settings.bytesPerSecond = kDataSize / 40.0;
        return settings;
    }
};

TEST_F(RomSendingTest, PausesExactlyFiveSecondsAfterTheTransferWhileTheUiThreadGoesOnServing) {
    writeRom("fw.dat");
    attachUpdatingPrinter();
    passStepOne();
    bool asked = false;
    std::optional<StateSeen> halfWay;
    runUpdate([&] {
        if (!asked && !seen->sendBar.empty() && seen->sendBar.back().value == 100.0) {
            asked = true;
            // Due half way through the pause: it runs then only if the UI thread is served.
            host.runAfter(2.5, [&] { halfWay = StateSeen{update->state(), clock.now()}; });
        }
    });

    EXPECT_EQ(endStatus(), Status::Success);
    ASSERT_FALSE(seen->sendBar.empty());
    const double sent = seen->sendBar.back().seconds;
    ASSERT_TRUE(halfWay);
    EXPECT_EQ(halfWay->state, ProgressState::RomSending);
    EXPECT_NEAR(halfWay->seconds - sent, 2.5, 1e-9);
    // Writing begins, and its bar first moves one pass later, exactly when the pause is over.
    const std::optional<double> writing = seen->timeOf(ProgressState::RomWriting);
    ASSERT_TRUE(writing);
    EXPECT_NEAR(*writing - sent, 5.0, 1e-9);
    ASSERT_FALSE(seen->writeBar.empty());
    EXPECT_NEAR(seen->writeBar.front().seconds - sent, 5.0 + 0.1, 1e-9);
}

// The times of the polls while sending: at the top of each pass, that is at each block's end
// (and at the start), the printer is polled when 4 s or more have passed since the last poll or
// the start of the transfer.
std::vector<double> expectedPolls(double start, std::int64_t blockMilliseconds, std::int64_t blocks) {
    constexpr std::int64_t kPollMilliseconds = 4000;
    std::vector<double> polls;
    std::int64_t lastPoll = 0;
    for (std::int64_t end = blockMilliseconds; end <= blocks * blockMilliseconds; end += blockMilliseconds) {
        if (end - lastPoll >= kPollMilliseconds) {
            polls.push_back(start + static_cast<double>(end) / 1000.0);
            lastPoll = end;
        }
    }
    return polls;
}

struct PollPace {
    std::int64_t blockMilliseconds; // how long the printer's pipe takes for one block
    std::int64_t blocks;
};

void PrintTo(const PollPace& pace, std::ostream* out) {
    *out << pace.blocks << " blocks of " << pace.blockMilliseconds << " ms";
}

class PollPaceTest : public UpdateFixture, public ::testing::WithParamInterface<PollPace> {};

TEST_P(PollPaceTest, PollsThePrinterAtTheFirstBlockEndFourSecondsOrMoreAfterTheLastPoll) {
    const PollPace pace = GetParam();
    const auto dataSize = static_cast<std::uint32_t>(static_cast<std::uint64_t>(pace.blocks) * kBlockSize);
    writeRom("fw.dat", kProductId, kRomVersion, dataSize);
    FirmwareUpdateSettings settings = updateSettings(dataSize);
    settings.bytesPerSecond = static_cast<double>(kBlockSize) * 1000.0 / static_cast<double>(pace.blockMilliseconds);
    // Sending starts at once, at a whole second: the block ends are exact, and so are the ties
    // with 4 s.
    settings.startInFlushMode = true;
    attachUpdatingPrinter(settings);
    passStepOne();
    runUpdate();

    EXPECT_EQ(endStatus(), Status::Success);
    const std::optional<double> sending = seen->timeOf(ProgressState::RomSending);
    const std::optional<double> writing = seen->timeOf(ProgressState::RomWriting);
    ASSERT_TRUE(sending && writing);
    EXPECT_EQ(*sending, startedAt);
    // The pipe's pace: the bar moves at each block's end.
    std::vector<double> blockEnds;
    for (std::int64_t block = 1; block <= pace.blocks; ++block) {
        blockEnds.push_back(*sending + static_cast<double>(block * pace.blockMilliseconds) / 1000.0);
    }
    expectTimes(timesOf(seen->sendBar), blockEnds);
    expectTimes(timesOf(readsAfter(protocol->deviceIdReads(), *sending, *writing)),
                expectedPolls(*sending, pace.blockMilliseconds, pace.blocks));
}

INSTANTIATE_TEST_SUITE_P(Sending, PollPaceTest,
                         ::testing::Values(PollPace{500, 40},  // a block ends on every 4 s: polled exactly then
                                           PollPace{750, 30},  // polled every 4.5 s
                                           PollPace{1300, 16}, // polled every 5.2 s
                                           PollPace{5000, 5}), // polled at every block's end
                         [](const auto& row) { return std::to_string(row.param.blockMilliseconds) + "MsPerBlock"; });

TEST_F(RomSendingTest, FlushModeFailure6GoesOnSendingWhileFailure5StopsIt) {
    const struct {
        const char* status;
        bool sentWhole;
        Status endStatus;
        ProgressState state;
        const char* alertKey;
    } rows[] = {
        {"A0", true, Status::WriteStatusFailed, ProgressState::RomWritingInterruption, "Error_009"},
        {"90", false, Status::TransferFailed, ProgressState::RomSendingInterruption, "Error_008"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status);
        writeRom("fw.dat");
        FirmwareUpdateSettings settings = pacedSettings();
        settings.faults = {StatusFault{.from = FaultTrigger::afterRomBytes(kDataSize / 4), .status = row.status}};
        attachUpdatingPrinter(settings);
        passStepOne();
        runUpdate();

        EXPECT_EQ(endStatus(), row.endStatus);
        EXPECT_EQ(update->state(), row.state);
        EXPECT_EQ(protocol->record().romBytes == kDataSize, row.sentWhole);
        EXPECT_EQ(!seen->sendBar.empty() && seen->sendBar.back().value == 100.0, row.sentWhole);
        expectEndAlert(row.alertKey, true);
        expectNothingHeld();
        startOver();
    }
}

// --- Every way the sending can fail.

class SendingFailureTest;

struct SendingFailureRow {
    const char* name = "";
    std::uint16_t romProductId = 0x1101;
    bool multiRom = false;
    FirmwareUpdateSettings settings = FirmwareUpdateSettings{};
    // After step 1, before Start.
    std::function<void(SendingFailureTest&)> arrange = {};
    // After every task of the UI thread and at every moment of the clock while the update runs.
    std::function<void(SendingFailureTest&)> eachPass = {};
    Status status = Status::Success;
    bool nothingSent = true;
};

void PrintTo(const SendingFailureRow& row, std::ostream* out) {
    *out << row.name;
}

class SendingFailureTest : public UpdateFixture, public ::testing::WithParamInterface<SendingFailureRow> {
public:
    static std::vector<SendingFailureRow> rows();

protected:
    [[nodiscard]] std::filesystem::path romFile() const { return romPath("fw-a.dat"); }
};

std::vector<SendingFailureRow> SendingFailureTest::rows() {
    const auto settings = [](double bytesPerSecond, std::optional<ProtocolFault> fault) {
        FirmwareUpdateSettings chosen = updateSettings();
        chosen.bytesPerSecond = bytesPerSecond;
        if (fault) {
            chosen.faults = {*fault};
        }
        return chosen;
    };
    // Another file in its place, written as it stands (the writer would refuse no data).
    const auto replaceRom = [](std::uint16_t productId, std::uint32_t dataSize) {
        return [productId, dataSize](SendingFailureTest& t) {
            RomHeader header;
            header.printerNames = {"Inkjet 500"};
            header.version = kRomVersion;
            header.flushTime = 20;
            header.productID = productId;
            header.dataSize = dataSize;
            std::vector<std::uint8_t> bytes = encodeRomHeader(header);
            for (std::uint64_t i = 0; i < dataSize; ++i) {
                bytes.push_back(SeededRomData::byteAt(1, i));
            }
            std::ofstream(t.romFile(), std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        };
    };
    const FaultTrigger quarterSent = FaultTrigger::afterRomBytes(kDataSize / 4);
    return {
        {.name = "FileNowForAnotherProduct", .arrange = replaceRom(0x1102, kDataSize), .status = Status::RomDataUnfit},
        {.name = "FileLongerThanItsHeaderSays",
         .arrange = [](SendingFailureTest& t) { std::ofstream(t.romFile(), std::ios::binary | std::ios::app) << "tail"; },
         .status = Status::RomDataUnfit},
        {.name = "FileGone",
         .arrange = [](SendingFailureTest& t) { std::filesystem::remove(t.romFile()); },
         .status = Status::RomDataUnfit},
        {.name = "FileGoneOnAMultiProductIdPrinter",
         .romProductId = 0x10E0,
         .arrange = [](SendingFailureTest& t) { std::filesystem::remove(t.romFile()); },
         .status = Status::RomDataUnfit},
        {.name = "NoRomDataLeft", .arrange = replaceRom(0x1101, 0), .status = Status::RomDataUnfit},
        {.name = "VersionIdentifierDiffersInFlushMode",
         .multiRom = true,
         .arrange =
             [](SendingFailureTest& t) {
                 // What the printer calls itself once it is back in flush mode.
                 t.protocol->afterCatchUp = [](PrinterContext& printer) {
                     if (printer.deviceId().status == "80" && printer.deviceId().version != "0.01B") {
                         DeviceIdFields fields = printer.deviceId();
                         fields.version = "0.01B";
                         printer.setDeviceId(fields);
                     }
                 };
             },
         .status = Status::PrinterStateRefused},
        {.name = "BulkOutStalls",
         .settings = settings(0.0, BulkOutFault{.from = quarterSent, .status = SimStatus::Stall}),
         .status = Status::TransferFailed,
         .nothingSent = false},
        {.name = "Unplugged",
         .settings = settings(0.0, UnplugFault{.at = quarterSent}),
         .status = Status::TransferFailed,
         .nothingSent = false},
        {.name = "StatusUnreadable",
         .settings = settings(kDataSize / 40.0, DeviceIdFault{.from = quarterSent, .status = SimStatus::Stall}),
         .status = Status::TransferFailed,
         .nothingSent = false},
        {.name = "FileCutShortWhileSending",
         .settings = settings(kDataSize / 40.0, std::nullopt),
         .eachPass =
             [](SendingFailureTest& t) {
                 if (!t.seen->sendBar.empty() && t.seen->sendBar.back().value > 25.0 &&
                     std::filesystem::file_size(t.romFile()) > kDataSize / 2) {
                     std::filesystem::resize_file(t.romFile(), kDataSize / 2);
                 }
             },
         .status = Status::TransferFailed,
         .nothingSent = false},
    };
}

TEST_P(SendingFailureTest, EndsInAnInterruptedTransferThatEndsTheProgram) {
    const SendingFailureRow& row = GetParam();
    writeRom("fw-a.dat", row.romProductId, "1.20A");
    if (row.multiRom) {
        writeRom("fw-b.dat", row.romProductId, "1.20B");
    }
    FirmwareUpdateSettings settings = row.settings;
    if (!settings.expectedRomBytes) {
        settings = updateSettings();
    }
    settings.returnProductID = row.romProductId == 0x10E0 ? std::optional<std::uint16_t>(0x10D6) : std::nullopt;
    attachUpdatingPrinter(settings, {.productId = row.romProductId});
    passStepOne();
    if (row.arrange) {
        row.arrange(*this);
    }
    runUpdate([&] {
        if (row.eachPass) {
            row.eachPass(*this);
        }
    });

    EXPECT_EQ(endStatus(), row.status);
    EXPECT_EQ(update->state(), ProgressState::RomSendingInterruption);
    EXPECT_EQ(seen->stateSequence(),
              (std::vector<ProgressState>{ProgressState::Preparation, ProgressState::RomSending,
                                          ProgressState::RomSendingInterruption}));
    const FirmwareUpdateRecord record = protocol->record();
    EXPECT_EQ(record.romBytes == 0, row.nothingSent);
    EXPECT_LT(record.romBytes, kDataSize);
    EXPECT_EQ(record.state(),
              row.name == std::string_view("Unplugged") ? PrinterState::Unplugged : PrinterState::Flush);
    expectNothingHeld();
    expectEndAlert(row.status == Status::TransferFailed ? "Error_008" : "Error_006", true);
}

INSTANTIATE_TEST_SUITE_P(Sending, SendingFailureTest, ::testing::ValuesIn(SendingFailureTest::rows()),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace tov

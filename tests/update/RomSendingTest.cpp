/*
 * Runs updates through StageFixture to check how ROM data is sent once the printer is in flush
 * mode. The tests cover block sizes and the send bar for several region sizes, the five-second
 * pause after the transfer while the window is still served, the polling interval, and two
 * flush-mode failure statuses during sending. A parameterized suite covers every way sending can
 * fail. Each test writes ROM files, attaches a simulated printer whose settings pace or fault the
 * transfer, passes step 1 and runs the update, then checks the handed-over status, state, record,
 * alert and program end.
 */
#include "StageFixture.h"
#include "app/ProgressIndicator.h"
#include "rom/RomDataSource.h"
#include "rom/RomHeader.h"
#include "update/ClockTimer.h"
#include "update/Step2Progress.h"
#include "update/UpgradeS2ViewController.h"

#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <fstream>

namespace tov {
namespace {

using namespace Step2Progress;

// The size of one ROM data transfer; the size tests expect one bulk-out transfer per block.
constexpr std::uint64_t kBlockSize = 4096;

// Transfers of ROM data: those after the shift commands.
std::vector<std::size_t> romTransferSizes(const VirtualPrinter& printer, std::size_t commands) {
    // Skips the first `commands` transfers; if there are no more than that, the result is empty.
    std::vector<std::size_t> sizes;
    const auto transfers = printer.bulkOutTransfers();
    for (std::size_t i = commands; i < transfers.size(); ++i) {
        sizes.push_back(transfers[i].size());
    }
    return sizes;
}

class RegionSizeTest : public StageFixture, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(RegionSizeTest, SendsTheWholeRegionInBlocksAndTheBarEndsAtExactly100) {
    const std::uint32_t dataSize = GetParam();
    writeRom("fw.dat", kProductID, kRomVersion, dataSize);
    attachUpdatingPrinter(updateSettings(dataSize));
    passStepOne();
    runUpdate();

    EXPECT_EQ(handedOverStatus(), Status::Success);
    EXPECT_EQ(state(), RomSuccess);
    const FirmwareUpdateRecord record = protocol->record();
    EXPECT_EQ(record.romBytes, dataSize);
    EXPECT_EQ(record.romDigest, romDataDigest(dataSize));

    // One transfer per block of 4096 bytes, the last one as long as what is left.
    const std::uint64_t blocks = (dataSize + kBlockSize - 1) / kBlockSize;
    std::vector<std::size_t> expectedSizes(blocks, kBlockSize);
    expectedSizes.back() = dataSize - (blocks - 1) * kBlockSize;
    // Skips the two shift commands sent before the data.
    EXPECT_EQ(romTransferSizes(*printer, 2), expectedSizes);

    // The bar moves after every block, to the share of the region sent.
    ASSERT_EQ(seen.sendBar.size(), blocks);
    for (std::size_t block = 0; block < blocks; ++block) {
        // The share after each block, capped at the data size; for 10000 bytes the first block
        // gives 4096 / 10000 * 100 = 40.96.
        const double sent = static_cast<double>(std::min<std::uint64_t>((block + 1) * kBlockSize, dataSize));
        // Exact equality, so the value is computed in double and then narrowed to float, the same
        // steps the bar's value must match.
        EXPECT_EQ(seen.sendBar[block].value, static_cast<float>(sent / dataSize * 100.0))
            << "block " << block;
    }
    EXPECT_EQ(seen.sendBar.back().value, 100.0);
    expectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(Sending, RegionSizeTest, ::testing::Values(10000U, 3 * 4096U, 4096U, 1U, 4097U),
                         [](const auto& row) { return std::to_string(row.param) + "Bytes"; });

class RomSendingTest : public StageFixture {
protected:
    // Settings of a printer whose bulk-out pipe takes the kDataSize bytes in about 40 s.
    static FirmwareUpdateSettings pacedSettings() {
        FirmwareUpdateSettings settings = updateSettings();
        // kDataSize / 40 bytes a second makes the whole transfer take about 40 s.
        settings.bytesPerSecond = kDataSize / 40.0;
        return settings;
    }
};

TEST_F(RomSendingTest, PausesFiveSecondsAfterTheTransferWhileTheWindowGoesOnBeingServed) {
    writeRom("fw.dat");
    attachUpdatingPrinter();
    passStepOne();
    std::optional<std::string> stateHalfWay;
    // The bar reaching 100 marks the end of the transfer and the start of the pause.
    QObject::connect(page().tovSendIndicator(), &QProgressBar::valueChanged, &page(), [&] {
        if (page().tovSendIndicator()->doubleValue() == 100.0) {
            // Due half way through the pause: it fires during it only if the window is served.
            QTimer::singleShot(timerInterval(clock, 2.5), Qt::PreciseTimer, &page(),
                               [&] { stateHalfWay = state(); });
        }
    });
    runUpdate();

    EXPECT_EQ(handedOverStatus(), Status::Success);
    // RomSending here shows that the timer fired during the pause and that the state had not yet
    // moved to RomWriting.
    EXPECT_EQ(stateHalfWay, RomSending);
    ASSERT_FALSE(seen.sendBar.empty());
    ASSERT_FALSE(seen.writeBar.empty());
    // The write wait moves its bar only once the pause is over.
    EXPECT_GE(seen.writeBar.front().seconds - seen.sendBar.back().seconds, 5.0);
    const auto writing = seen.timeOf(RomWriting);
    ASSERT_TRUE(writing);
    EXPECT_GE(*writing - seen.sendBar.back().seconds, 5.0);
}

TEST_F(RomSendingTest, PollsThePrinterAtMostEveryFourSeconds) {
    // 40 blocks of half a second each.
    constexpr std::uint32_t kPolledSize = 40 * 4096;
    writeRom("fw.dat", kProductID, kRomVersion, kPolledSize);
    FirmwareUpdateSettings settings = updateSettings(kPolledSize);
    settings.bytesPerSecond = kPolledSize / 20.0;
    attachUpdatingPrinter(settings);
    passStepOne();
    runUpdate();

    EXPECT_EQ(handedOverStatus(), Status::Success);
    // From the look that found it in flush mode on, through sending and writing.
    std::vector<DeviceIdRead> reads = protocol->deviceIdReads();
    // Reads before the look that found flush mode ("80") belong to the shift and are dropped.
    const auto flushMode = std::ranges::find(reads, std::string("80"), &DeviceIdRead::status);
    ASSERT_NE(flushMode, reads.end());
    reads.erase(reads.begin(), flushMode);
    for (std::size_t i = 1; i < reads.size(); ++i) {
        // Every pair of consecutive reads must be at least 4 s apart.
        EXPECT_GE(reads[i].seconds - reads[i - 1].seconds, 4.0) << "between reads " << i - 1 << " and " << i;
    }
    const FirmwareUpdateRecord record = protocol->record();
    // The moment the printer first entered Writing ends the sending phase.
    const auto writingStarted = std::ranges::find(record.states, PrinterState::Writing, &StateChange::state);
    ASSERT_NE(writingStarted, record.states.end());
    const auto duringSending = std::ranges::count_if(
        reads, [&](const DeviceIdRead& read) { return read.seconds < writingStarted->seconds; });
    // The shift's look plus polls at least 4 s apart across 20 s of sending must give 5 or more
    // reads.
    EXPECT_GE(duringSending, 5) << "the shift's look and at least four polls in 20 s of sending";
}

TEST_F(RomSendingTest, FlushModeFailure6GoesOnSendingWhileFailure5StopsIt) {
    const struct {
        const char* status;
        bool sentWhole;
        std::uint32_t errStat;
        std::string_view state;
        const char* alertKey;
    } rows[] = {
        {"A0", true, 0x9011, RomWritingInterruption, "Error_009"},
        {"90", false, 0x900F, RomSendingInterruption, "Error_008"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.status);
        writeRom("fw.dat");
        FirmwareUpdateSettings settings = pacedSettings();
        settings.faults = {
            StatusFault{.from = FaultTrigger::afterRomBytes(kDataSize / 4), .status = row.status}};
        attachUpdatingPrinter(settings);
        passStepOne();
        runUpdate();

        EXPECT_EQ(toUInt(handedOverStatus()), row.errStat);
        EXPECT_EQ(state(), row.state);
        // The A0 row still sends the whole data, and the 90 row stops short of it.
        EXPECT_EQ(protocol->record().romBytes == kDataSize, row.sentWhole);
        EXPECT_EQ(!seen.sendBar.empty() && seen.sendBar.back().value == 100.0, row.sentWhole);
        expectAlert(row.alertKey);
        expectNothingHeld();
        // Dismissing the alert must end the program exactly once.
        pressAlertDefault();
        EXPECT_EQ(terminations->count(), 1);

        // Resets the fixture by hand, so the next row attaches a printer and records progress
        // anew.
        TearDown();
        bus.detach(printer);
        seen = {};
    }
}

// --- Every way the sending can fail.

class SendingFailureTest;

// One sending failure; the defaults use product ID 0x1101, one ROM file and standard settings, and
// expect nothing sent.
struct SendingFailureRow {
    const char* name = "";
    std::uint16_t romProductID = 0x1101;
    bool multiRom = false;
    // A default-constructed value has no expectedRomBytes, and the test replaces it with
    // updateSettings().
    FirmwareUpdateSettings settings = FirmwareUpdateSettings{};
    // After step 1, before Start.
    std::function<void(SendingFailureTest&)> arrange = {};
    // After every pass of the window while the update runs.
    std::function<void(SendingFailureTest&)> eachPass = {};
    std::uint32_t status = 0;
    bool nothingSent = true;
};

void PrintTo(const SendingFailureRow& row, std::ostream* out) {
    *out << row.name;
}

class SendingFailureTest : public StageFixture, public ::testing::WithParamInterface<SendingFailureRow> {
public:
    static std::vector<SendingFailureRow> rows();

protected:
    // The first ROM file the test writes, which the file-fault rows change or remove.
    [[nodiscard]] std::filesystem::path romFile() const { return romPath("fw-a.dat"); }
};

std::vector<SendingFailureRow> SendingFailureTest::rows() {
    // Starts from updateSettings() with the given rate; a fault, if one is given, replaces the
    // list of faults.
    const auto settings = [](double bytesPerSecond, std::optional<ProtocolFault> fault) {
        FirmwareUpdateSettings chosen = updateSettings();
        chosen.bytesPerSecond = bytesPerSecond;
        if (fault) {
            chosen.faults = {*fault};
        }
        return chosen;
    };
    // Another file in its place, written as it stands (the writer would refuse no data).
    const auto replaceRom = [](std::uint16_t productID, std::uint32_t dataSize) {
        // Overwrites the ROM file with a header and dataSize seeded bytes; a dataSize of 0 leaves
        // a header only.
        return [productID, dataSize](SendingFailureTest& t) {
            RomHeader header;
            header.printerNames = {"Inkjet 500"};
            header.version = kRomVersion;
            header.flushTime = 20;
            header.productID = productID;
            header.dataSize = dataSize;
            std::vector<std::uint8_t> bytes = encodeRomHeader(header);
            for (std::uint64_t i = 0; i < dataSize; ++i) {
                bytes.push_back(SeededRomData::byteAt(1, i));
            }
            std::ofstream(t.romFile(), std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        };
    };
    // Fires once a quarter of the data has been sent.
    const FaultTrigger quarterSent = FaultTrigger::afterRomBytes(kDataSize / 4);
    return {
        {.name = "FileNowForAnotherProduct", .arrange = replaceRom(0x1102, kDataSize), .status = 0xB01},
        {.name = "FileLongerThanItsHeaderSays",
         .arrange =
             [](SendingFailureTest& t) {
                 // Appends four bytes beyond what the header declares.
                 std::ofstream(t.romFile(), std::ios::binary | std::ios::app) << "tail";
             },
         .status = 0xB01},
        {.name = "FileGone",
         .arrange = [](SendingFailureTest& t) { std::filesystem::remove(t.romFile()); },
         .status = 0xB01},
        {.name = "FileGoneOnAMultiProductIDPrinter",
         .romProductID = 0x10E0,
         .arrange = [](SendingFailureTest& t) { std::filesystem::remove(t.romFile()); },
         .status = 0xB01},
        {.name = "NoRomDataLeft", .arrange = replaceRom(0x1101, 0), .status = 0xB01},
        {.name = "VersionIdentifierDiffersInFlushMode",
         .multiRom = true,
         .arrange =
             [](SendingFailureTest& t) {
                 // What the printer calls itself once it is back in flush mode.
                 t.protocol->afterCatchUp = [](PrinterContext& printer) {
                     // Changes the version only while the printer shows "80" and still has a
                     // different version, so setDeviceId runs once rather than on every catch-up.
                     if (printer.deviceId().status == "80" && printer.deviceId().version != "0.01B") {
                         DeviceIdFields fields = printer.deviceId();
                         fields.version = "0.01B";
                         printer.setDeviceId(fields);
                     }
                 };
             },
         .status = 0x900B},
        {.name = "BulkOutStalls",
         .settings = settings(0.0, BulkOutFault{.from = quarterSent, .status = SimStatus::Stall}),
         .status = 0x900F,
         .nothingSent = false},
        {.name = "Unplugged",
         .settings = settings(0.0, UnplugFault{.at = quarterSent}),
         .status = 0x900F,
         .nothingSent = false},
        {.name = "StatusUnreadable",
         .settings =
             settings(kDataSize / 40.0, DeviceIdFault{.from = quarterSent, .status = SimStatus::Stall}),
         .status = 0x900F,
         .nothingSent = false},
        {.name = "FileCutShortWhileSending",
         .settings = settings(kDataSize / 40.0, std::nullopt),
         .eachPass =
             [](SendingFailureTest& t) {
                 // Once the bar passes 25 %, the file is cut to half its data size; the size check
                 // keeps later passes from cutting it again.
                 if (t.page().tovSendIndicator()->doubleValue() > 25.0 &&
                     std::filesystem::file_size(t.romFile()) > kDataSize / 2) {
                     std::filesystem::resize_file(t.romFile(), kDataSize / 2);
                 }
             },
         .status = 0x900F,
         .nothingSent = false},
    };
}

TEST_P(SendingFailureTest, EndsInAnInterruptedTransferThatEndsTheProgram) {
    const SendingFailureRow& row = GetParam();
    writeRom("fw-a.dat", row.romProductID, "1.20A");
    if (row.multiRom) {
        writeRom("fw-b.dat", row.romProductID, "1.20B");
    }
    FirmwareUpdateSettings settings = row.settings;
    // Rows that leave settings at its default run with the standard settings.
    if (!settings.expectedRomBytes) {
        settings = updateSettings();
    }
    // Only the 0x10E0 row sets a return product ID, here 0x10D6.
    settings.returnProductID =
        row.romProductID == 0x10E0 ? std::optional<std::uint16_t>(0x10D6) : std::nullopt;
    attachUpdatingPrinter(settings, {.productID = row.romProductID});
    passStepOne();
    if (row.arrange) {
        row.arrange(*this);
    }
    runUpdate([&] {
        if (row.eachPass) {
            row.eachPass(*this);
        }
    });

    EXPECT_EQ(toUInt(handedOverStatus()), row.status);
    EXPECT_EQ(state(), RomSendingInterruption);
    const FirmwareUpdateRecord record = protocol->record();
    // Rows that fault mid-transfer have sent something, while file faults stop before any byte.
    EXPECT_EQ(record.romBytes == 0, row.nothingSent);
    // No row sends the whole data.
    EXPECT_LT(record.romBytes, kDataSize);
    // The printer stays in flush mode in every row except Unplugged.
    EXPECT_EQ(record.state(),
              row.name == std::string_view("Unplugged") ? PrinterState::Unplugged : PrinterState::Flush);
    // Both buttons stay disabled, so the alert is the only way on.
    EXPECT_FALSE(window().tovNextButton()->isEnabled());
    EXPECT_FALSE(window().tovCancelButton()->isEnabled());
    expectNothingHeld();
    // 0x900F goes with Error_008, and every other status goes with Error_006.
    expectAlert(row.status == 0x900F ? "Error_008" : "Error_006");
    pressAlertDefault();
    EXPECT_EQ(terminations->count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Sending, SendingFailureTest, ::testing::ValuesIn(SendingFailureTest::rows()),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace tov

/*
 * Drives whole firmware updates through UpdateFixture to check how the printer is shifted into
 * flush mode before the ROM data goes out. Each test writes a ROM file, attaches a simulated
 * printer with chosen settings, passes step 1 and runs the update. It then checks the end status,
 * the commands and bytes the printer received, the progress states and their times, and that
 * nothing is left held. Parameterized suites cover the three ways the shift is commanded and every
 * way it can fail. Loop tests cover product IDs, the busy wait, the give-up after 180 s and the
 * look that finds the printer back, calling startOver() between rows.
 */
#include "UpdateFixture.h"
#include "rom/RomFormat.h"
#include "tests/sim/support/HostCommands.h"

#include <algorithm>
#include <numeric>

namespace tov {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Status the tests show to keep the printer busy; the busy wait and the failure rows count the
// reads that carry it.
constexpr const char* kBusyStatus = "30";

// Times from a start, a step apart: start + step, start + 2 step, ...
std::vector<double> everyStep(double start, double step, std::size_t count) {
    // For example, everyStep(10.0, 0.5, 3) gives 10.5, 11.0 and 11.5: the start itself is left
    // out, and a count of 0 gives an empty vector.
    std::vector<double> times;
    for (std::size_t i = 1; i <= count; ++i) {
        // Each time is start + step * i rather than a running sum, so rounding does not build up
        // across many steps; the tests compare these times within 1e-9.
        times.push_back(start + step * static_cast<double>(i));
    }
    return times;
}

// One way the shift can be commanded: the kind of printer and the mode it starts in, and what the
// printer, the record and the completion outcome must show afterwards.
struct CommandFormRow {
    const char* name;
    // Passed to attachUpdatingPrinter as the printer's zavi option; it is true in the XML command
    // rows.
    bool zavi;
    bool startInFlushMode;
    std::vector<Bytes> commands; // what the printer receives before the ROM data
    // Names the record gives to the commands, in the order they arrive; empty when no command is
    // sent.
    std::vector<std::string> commandNames;
    // Expected value of outcome->sentXmlCommand.
    bool sentXmlCommand;
    // Expected value of outcome->romModeAtShift: NormalReady when a command shifts the printer,
    // Flush when it was already there.
    RomMode romModeAtShift;
    // After Start: the printer was found in flush mode and the transfer began. It comes back
    // 10 s after the command, which the look every 5 s sees at once.
    double sendingAfter;
};

// Lets gtest name a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const CommandFormRow& row, std::ostream* out) {
    *out << row.name;
}

class CommandFormTest : public UpdateFixture, public ::testing::WithParamInterface<CommandFormRow> {};

TEST_P(CommandFormTest, SwitchesThePrinterWithItsOwnCommandAndTellsHow) {
    const CommandFormRow& row = GetParam();
    writeRom("fw.dat");
    FirmwareUpdateSettings settings = updateSettings();
    // A printer that starts in flush mode needs no command, so its row expects no transfer before
    // the ROM data.
    settings.startInFlushMode = row.startInFlushMode;
    attachUpdatingPrinter(settings, {.zavi = row.zavi});
    passStepOne();
    // One ROM file makes the plan SingleRom, and nothing has moved the progress state before
    // Start.
    EXPECT_EQ(plan.mode, UpdateMode::SingleRom);
    EXPECT_EQ(update->state(), ProgressState::Default);
    runUpdate();

    EXPECT_EQ(endStatus(), Status::Success);
    const FirmwareUpdateRecord record = protocol->record();
    EXPECT_EQ(record.commandNames(), row.commandNames);
    // Every command goes out at the moment of Start; no wait comes before it.
    for (const ReceivedData& command : record.received) {
        EXPECT_NEAR(command.seconds, startedAt, 1e-9) << command.name << " went out at once";
    }
    const std::vector<Bytes> transfers = printer->bulkOutTransfers();
    // Asserted first so that the slice below cannot run past the end of the transfers.
    ASSERT_GE(transfers.size(), row.commands.size());
    EXPECT_EQ(std::vector<Bytes>(transfers.begin(), transfers.begin() + std::ssize(row.commands)),
              row.commands);
    // Sum of the command sizes; for AlreadyInFlushMode it is 0, so exactly kDataSize bytes must
    // have reached the printer.
    const std::uint64_t commandBytes =
        std::accumulate(row.commands.begin(), row.commands.end(), std::uint64_t{0},
                        [](std::uint64_t sum, const Bytes& command) { return sum + command.size(); });
    EXPECT_EQ(printer->bulkOutByteCount(), commandBytes + kDataSize) << "nothing else reached the printer";
    // The whole of the ROM data went to the printer under the product ID of the file.
    EXPECT_EQ(record.romDigest, romDataDigest(kDataSize));
    EXPECT_EQ(printer->productID(), kProductId);

    // What the completion page says depends on these two.
    ASSERT_TRUE(seen->outcome);
    // These two fields decide what the completion page says, so each row pins both.
    EXPECT_EQ(seen->outcome->sentXmlCommand, row.sentXmlCommand);
    EXPECT_EQ(seen->outcome->romModeAtShift, row.romModeAtShift);

    EXPECT_EQ(seen->stateSequence(),
              (std::vector<ProgressState>{ProgressState::Preparation, ProgressState::RomSending,
                                          ProgressState::RomWriting, ProgressState::RomSuccess}));
    EXPECT_EQ(update->state(), ProgressState::RomSuccess);
    const std::optional<double> sending = seen->timeOf(ProgressState::RomSending);
    ASSERT_TRUE(sending);
    // For the command rows RomSending comes at startedAt + 10; for the flush-mode row it comes at
    // Start itself.
    EXPECT_NEAR(*sending - startedAt, row.sendingAfter, 1e-9);
    expectNothingHeld();
}

// The first two rows shift a printer in normal mode, by two command blocks or by one XML command,
// and see it back 10 s later. The third row starts in flush mode, sends nothing and begins the
// transfer at Start.
INSTANTIATE_TEST_SUITE_P(
    Shift, CommandFormTest,
    ::testing::Values(
        CommandFormRow{"CommandLanguageBlocks",
                       false,
                       false,
                       {hostSettingsBlock(), hostUpdateModeBlock()},
                       {"block1", "block2"},
                       false,
                       RomMode::NormalReady,
                       10.0},
        CommandFormRow{
            "XmlCommand", true, false, {hostXmlCommand()}, {"xml"}, true, RomMode::NormalReady, 10.0},
        CommandFormRow{"AlreadyInFlushMode", true, true, {}, {}, false, RomMode::Flush, 0.0}),
    [](const auto& row) { return std::string(row.param.name); });

class ModeShiftTest : public UpdateFixture {};

TEST_F(ModeShiftTest, AMultiProductIdPrinterIsFoundUnderEitherIdAndReopenedUnderTheFirst) {
    const struct {
        std::uint16_t romProductId;
        std::uint16_t printerProductId;
    } rows[] = {{0x10E0, 0x10E0}, {0x10D6, 0x10E0}, {0x10E0, 0x10D6}, {0x10D6, 0x10D6}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << std::hex << "ROM data for 0x" << row.romProductId
                                          << ", printer at 0x" << row.printerProductId);
        writeRom("fw.dat", row.romProductId);
        FirmwareUpdateSettings settings = updateSettings();
        // Whatever ID the printer is found under, it must come back under kFirstMultiProductId.
        settings.returnProductID = kFirstMultiProductId;
        attachUpdatingPrinter(settings, {.productId = row.printerProductId});
        passStepOne();
        // The file's product ID makes the plan MultiProductId rather than SingleRom.
        EXPECT_EQ(plan.mode, UpdateMode::MultiProductId);
        runUpdate();

        EXPECT_EQ(endStatus(), Status::Success);
        // Back on the bus under the first ID only, and the whole ROM data reached it there.
        EXPECT_EQ(printer->productID(), kFirstMultiProductId);
        const FirmwareUpdateRecord record = protocol->record();
        EXPECT_EQ(record.commandNames(), (std::vector<std::string>{"block1", "block2"}));
        EXPECT_EQ(record.romDigest, romDataDigest(kDataSize));
        EXPECT_EQ(update->state(), ProgressState::RomSuccess);
        expectNothingHeld();
        // Resets the fixture so that the next row can write its ROM file and attach a printer
        // again.
        startOver();
    }
}

TEST_F(ModeShiftTest, LooksAtABusyPrinterEveryHalfSecondAndShiftsItAtTheFirstLookThatFindsItReady) {
    writeRom("fw.dat");
    attachUpdatingPrinter();
    // Shown before step 1, so every read reports busy until the hook below clears it.
    protocol->showStatus(kBusyStatus);
    passStepOne();
    // Captures how many reads step 1 made, so that only reads from Start on are counted.
    const auto readsSinceStart = [this, before = protocol->deviceIdReads().size()] {
        std::vector<DeviceIdRead> reads = protocol->deviceIdReads();
        reads.erase(reads.begin(), reads.begin() + static_cast<std::ptrdiff_t>(before));
        return reads;
    };
    // Runs at every moment of the clock before the update sees it: the printer is ready from
    // the sixth look of the busy wait on.
    runUpdate([&] {
        // Six busy reads since Start means the read at Start plus looks at 0.5 to 2.5 s; the
        // status is then cleared, so the look at 3.0 s finds the printer ready.
        if (std::ranges::count(readsSinceStart(), std::string(kBusyStatus), &DeviceIdRead::status) >= 6) {
            // nullopt stops the overlay, and the protocol's own status shows again.
            protocol->showStatus(std::nullopt);
        }
    });

    EXPECT_EQ(endStatus(), Status::Success);
    ASSERT_TRUE(seen->outcome);
    EXPECT_EQ(seen->outcome->romModeAtShift, RomMode::NormalReady);
    const FirmwareUpdateRecord record = protocol->record();
    ASSERT_EQ(record.commandNames(), (std::vector<std::string>{"block1", "block2"}));
    // The first command received marks the moment of the shift.
    const double shifted = record.received.front().seconds;
    std::vector<DeviceIdRead> beforeShift = readsSinceStart();
    // Drops the reads after the shift, leaving the busy wait and the read that precedes the
    // command.
    std::erase_if(beforeShift, [shifted](const DeviceIdRead& read) { return read.seconds > shifted; });
    // The read at Start, then a look every 0.5 s, each on a freshly opened link; the sixth
    // finds the printer ready, it is read once more, and the command goes out at once.
    std::vector<double> expected{startedAt};
    // The expected times are startedAt, then +0.5, +1.0 up to +3.0, then +3.0 again for the read
    // just before the command: 8 reads in all.
    std::ranges::copy(everyStep(startedAt, 0.5, 6), std::back_inserter(expected));
    expected.push_back(startedAt + 3.0);
    expectTimes(timesOf(beforeShift), expected);
    ASSERT_EQ(beforeShift.size(), 8U);
    for (std::size_t read = 0; read < beforeShift.size(); ++read) {
        // Reads 0 to 5 (Start and the looks at 0.5 to 2.5 s) must be busy, and reads 6 and 7 must
        // not be.
        EXPECT_EQ(beforeShift[read].status == kBusyStatus, read < 6) << "read " << read;
    }
    EXPECT_NEAR(shifted, startedAt + 3.0, 1e-9) << "a command went to a busy printer, or late";
    expectNothingHeld();
}

TEST_F(ModeShiftTest, GivesUpAfterThirtySixLooksFiveSecondsApartWhenThePrinterNeverReachesFlushMode) {
    writeRom("fw.dat");
    FirmwareUpdateSettings settings = updateSettings();
    // The printer comes back after 1 s in normal mode rather than flush mode, so no look ever
    // finds it ready for data.
    settings.shiftReturn = ShiftReturn::NormalMode;
    settings.returnAfterSeconds = 1.0;
    attachUpdatingPrinter(settings);
    passStepOne();
    runUpdate();

    EXPECT_EQ(endStatus(), Status::PrinterStateRefused);
    // On giving up, the progress state returns to Default, and nothing else appears in the
    // sequence.
    EXPECT_EQ(update->state(), ProgressState::Default);
    EXPECT_EQ(seen->stateSequence(),
              (std::vector<ProgressState>{ProgressState::Preparation, ProgressState::Default}));
    const FirmwareUpdateRecord record = protocol->record();
    ASSERT_EQ(record.commandNames(), (std::vector<std::string>{"block1", "block2"}));
    const double shifted = record.received.back().seconds;
    const std::vector<DeviceIdRead> looks = readsAfter(protocol->deviceIdReads(), shifted);
    // Looks at shifted + 5, + 10 and so on up to + 180: 36 looks.
    expectTimes(timesOf(looks), everyStep(shifted, 5.0, 36));
    // It gives up right after the last look, 180 s after the command.
    EXPECT_NEAR(seen->endedAt - shifted, 180.0, 1e-9);
    // No ROM byte is sent when the shift fails.
    EXPECT_EQ(record.romBytes, 0U);
    // A notice: the wizard stays on step 2, ready to start again.
    expectEndAlert("Error_006", false);
    expectNothingHeld();
}

TEST_F(ModeShiftTest, APrinterBackInFlushModeIsSeenAtTheNextLookAndTheTransferBeginsThere) {
    const struct {
        double returnAfter;
        double seenAfter; // the first look 5 s, 10 s, ... after the command at or after its return
    } rows[] = {{0.5, 5.0}, {5.0, 5.0}, {5.5, 10.0}, {12.0, 15.0}, {179.0, 180.0}, {180.0, 180.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "back after " << row.returnAfter << " s");
        writeRom("fw.dat");
        FirmwareUpdateSettings settings = updateSettings();
        settings.returnAfterSeconds = row.returnAfter;
        attachUpdatingPrinter(settings);
        passStepOne();
        runUpdate();

        EXPECT_EQ(endStatus(), Status::Success);
        const FirmwareUpdateRecord record = protocol->record();
        ASSERT_FALSE(record.received.empty());
        const double shifted = record.received.back().seconds;
        // Looks while it is away find nothing to read; the first read after the command is the
        // look that finds it back.
        const std::vector<DeviceIdRead> reads =
            readsAfter(protocol->deviceIdReads(), shifted, shifted + row.seenAfter);
        // Only one read falls in this span, at the look that finds the printer back.
        expectTimes(timesOf(reads), {shifted + row.seenAfter});
        const std::optional<double> sending = seen->timeOf(ProgressState::RomSending);
        ASSERT_TRUE(sending);
        // The transfer starts at that same look.
        EXPECT_NEAR(*sending - shifted, row.seenAfter, 1e-9);
        startOver();
    }
}

// --- Every way the shift can fail.

class ShiftFailureTest;

// One shift failure: how it is set up, and the status, state, alert and commands it must end with.
// The defaults describe a failure before any command, with the state back at Default and the
// program not ending.
struct ShiftFailureRow {
    const char* name = "";
    bool zavi = false;
    bool multiRom = false;
    // After step 1, before Start.
    std::function<void(ShiftFailureTest&)> arrange = {};
    // After every task of the UI thread and at every moment of the clock while the update runs.
    std::function<void(ShiftFailureTest&)> eachPass = {};
    Status status = Status::Success;
    ProgressState state = ProgressState::Default;
    const char* alertKey = nullptr;
    bool ends = false; // the program ends when the alert is dismissed
    // Command names the record must show; empty for failures found before the shift command.
    std::vector<std::string> commands = {};
};

void PrintTo(const ShiftFailureRow& row, std::ostream* out) {
    *out << row.name;
}

class ShiftFailureTest : public UpdateFixture, public ::testing::WithParamInterface<ShiftFailureRow> {
public:
    static std::vector<ShiftFailureRow> rows();
};

std::vector<ShiftFailureRow> ShiftFailureTest::rows() {
    // Counts every recorded read that showed the busy status.
    const auto busyLooks = [](const ShiftFailureTest& t) {
        return std::ranges::count(t.protocol->deviceIdReads(), std::string(kBusyStatus),
                                  &DeviceIdRead::status);
    };
    // Makes an arrange step that shows a fixed status from Start on.
    const auto showStatus = [](const char* status) {
        return [status](ShiftFailureTest& t) { t.protocol->showStatus(status); };
    };
    return {
        {.name = "PrinterGone",
         .arrange = [](ShiftFailureTest& t) { t.bus.detach(t.printer); },
         .status = Status::PrinterNotFound,
         .alertKey = "Error_003"},
        {.name = "SecondPrinter",
         .arrange = [](ShiftFailureTest& t) { (void)t.bus.attach(PrinterDescription::standard(kProductId)); },
         .status = Status::SeveralPrinters,
         .alertKey = "Error_004"},
        {.name = "InterfacesUnlisted",
         .arrange = [](ShiftFailureTest& t) { t.usb.setFault(VirtualUsbFault::ReadConfiguration, true); },
         .status = Status::DeviceIdUnreadable,
         .alertKey = "Error_006"},
        {.name = "DeviceIdUnreadable",
         .arrange = [](ShiftFailureTest& t) { t.printer->setDeviceIdFault(SimStatus::Stall); },
         .status = Status::DeviceIdUnreadable,
         .alertKey = "Error_006"},
        {.name = "VersionIdentifierNowDiffers",
         .multiRom = true,
         .arrange =
             [](ShiftFailureTest& t) {
                 // Changes the version in the device ID between step 1 and Start; with two ROM
                 // files this row must end in PrinterStateRefused.
                 DeviceIdFields fields = t.printer->deviceId();
                 fields.version = "1.10B";
                 t.printer->setDeviceId(fields);
             },
         .status = Status::PrinterStateRefused,
         .alertKey = "Error_006"},
        {.name = "NotUpdatable",
         .arrange = showStatus("20"),
         .status = Status::PrinterStateRefused,
         .alertKey = "Error_006"},
        {.name = "FlushModeFailure",
         .arrange = showStatus("90"),
         .status = Status::PrinterStateRefused,
         .alertKey = "Error_006"},
        {.name = "WritingFinished",
         .arrange = showStatus("C0"),
         .status = Status::PrinterStateRefused,
         .alertKey = "Error_006"},
        // Faults that set in while the busy wait goes on, so that its next look fails.
        {.name = "OpenFailsWhileBusy",
         .arrange = showStatus(kBusyStatus),
         .eachPass =
             [busyLooks](ShiftFailureTest& t) {
                 // The fault is set after the fourth busy look and stays set, so the next look of
                 // the busy wait fails at listing devices.
                 if (busyLooks(t) >= 4) {
                     t.usb.setFault(VirtualUsbFault::ListDevices, true);
                 }
             },
         .status = Status::RegistryFailed,
         .alertKey = "Error_006"},
        {.name = "DeviceIdUnreadableWhileBusy",
         .arrange = showStatus(kBusyStatus),
         .eachPass =
             [busyLooks](ShiftFailureTest& t) {
                 // The same timing as above, but the device ID read itself times out.
                 if (busyLooks(t) >= 4) {
                     t.printer->setDeviceIdFault(SimStatus::Timeout);
                 }
             },
         .status = Status::DeviceIdUnreadable,
         .alertKey = "Error_006"},
        {.name = "SettingsBlockRefused",
         .arrange = [](ShiftFailureTest& t) { t.printer->setBulkOutFault(SimStatus::Stall); },
         .status = Status::TransferFailed,
         .alertKey = "Error_012"},
        {.name = "UpdateModeBlockRefused",
         .arrange = [](ShiftFailureTest& t) { t.printer->setBulkOutFault(SimStatus::Stall, 1); },
         .status = Status::TransferFailed,
         .alertKey = "Error_012",
         .commands = {"block1"}},
        {.name = "XmlCommandRefused",
         .zavi = true,
         .arrange = [](ShiftFailureTest& t) { t.printer->setBulkOutFault(SimStatus::Timeout); },
         .status = Status::TransferFailed,
         .alertKey = "Error_012"},
        {.name = "GoneBeforeTheTransfer",
         .arrange =
             [](ShiftFailureTest& t) {
                 // Pulled out right after the shift's look found it in flush mode.
                 t.protocol->afterCatchUp = [observed = t.protocol.get(),
                                             left = false](PrinterContext& printer) mutable {
                     // The hook runs with the printer's lock held, after every catch-up; the empty
                     // check guards back().
                     const auto reads = observed->deviceIdReads();
                     if (!left && !reads.empty() && reads.back().status == "80") {
                         // left makes the printer leave the bus only once, at the first catch-up
                         // after a read that found it in flush mode ("80").
                         left = true;
                         printer.leaveBus(std::nullopt, std::nullopt);
                     }
                 };
             },
         .status = Status::PrinterNotFound,
         .state = ProgressState::RomWritingInterruption,
         .alertKey = "Error_009",
         .ends = true,
         .commands = {"block1", "block2"}},
    };
}

TEST_P(ShiftFailureTest, EndsWithTheStatusStateAndAlertOfTheFailure) {
    const ShiftFailureRow& row = GetParam();
    // Written with a version so that the multiRom row has two files with different versions to
    // choose between.
    writeRom("fw-a.dat", kProductId, "1.20A");
    if (row.multiRom) {
        writeRom("fw-b.dat", kProductId, "1.20B");
    }
    attachUpdatingPrinter(updateSettings(), {.zavi = row.zavi});
    passStepOne();
    row.arrange(*this);
    runUpdate([&] {
        // Only some rows set eachPass; the others only arrange.
        if (row.eachPass) {
            row.eachPass(*this);
        }
    });

    EXPECT_EQ(endStatus(), row.status);
    EXPECT_EQ(update->state(), row.state);
    // The state goes from Preparation straight to the row's state, which is Default for every row
    // that fails before the transfer.
    EXPECT_EQ(seen->stateSequence(), (std::vector<ProgressState>{ProgressState::Preparation, row.state}));
    EXPECT_EQ(protocol->record().commandNames(), row.commands);
    // No row sends any ROM bytes, including the one whose printer leaves after the shift.
    EXPECT_EQ(protocol->record().romBytes, 0U);
    expectNothingHeld();
    // ends tells whether dismissing the alert must end the program.
    expectEndAlert(row.alertKey, row.ends);
}

// Each test is named after its row.
INSTANTIATE_TEST_SUITE_P(Shift, ShiftFailureTest, ::testing::ValuesIn(ShiftFailureTest::rows()),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace tov

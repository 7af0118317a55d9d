#include "StageFixture.h"
#include "app/Localization.h"
#include "app/UpgradeS3ViewController.h"
#include "tests/sim/support/HostCommands.h"
#include "update/Step2Progress.h"
#include "update/UpgradeS2ViewController.h"

#include <QLabel>
#include <QPushButton>
#include <numeric>
#include <ranges>

namespace tov {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace Step2Progress;

// Device ID reads at or after a clock time.
std::vector<DeviceIdRead> readsFrom(const std::vector<DeviceIdRead>& reads, double seconds) {
    std::vector<DeviceIdRead> later;
    std::ranges::copy_if(reads, std::back_inserter(later),
                         [seconds](const DeviceIdRead& read) { return read.seconds >= seconds; });
    return later;
}

void expectGapsOfAtLeast(const std::vector<DeviceIdRead>& reads, double seconds) {
    for (std::size_t i = 1; i < reads.size(); ++i) {
        EXPECT_GE(reads[i].seconds - reads[i - 1].seconds, seconds)
            << "between reads " << i - 1 << " and " << i;
    }
}

struct CommandFormRow {
    const char* name;
    bool zavi;
    bool startInFlushMode;
    std::vector<Bytes> commands; // what the printer receives before the ROM data
    std::vector<std::string> commandNames;
    bool isZAVI; // "ISZAVI" entered
    std::int64_t updateMode;
    const char* closingText;
};

void PrintTo(const CommandFormRow& row, std::ostream* out) {
    *out << row.name;
}

class CommandFormTest : public StageFixture, public testing::WithParamInterface<CommandFormRow> {};

TEST_P(CommandFormTest, SwitchesThePrinterWithItsOwnCommandAndReportsHowOnStepThree) {
    const CommandFormRow& row = GetParam();
    writeRom("fw.dat");
    FirmwareUpdateSettings settings = updateSettings();
    settings.startInFlushMode = row.startInFlushMode;
    attachUpdatingPrinter(settings, {.zavi = row.zavi});
    passStepOne();
    runUpdate();

    EXPECT_EQ(handedOverStatus(), Status::Success);
    const FirmwareUpdateRecord record = protocol->record();
    EXPECT_EQ(record.commandNames(), row.commandNames);
    const std::vector<Bytes> transfers = printer->bulkOutTransfers();
    ASSERT_GE(transfers.size(), row.commands.size());
    EXPECT_EQ(std::vector<Bytes>(transfers.begin(), transfers.begin() + std::ssize(row.commands)),
              row.commands);
    const std::uint64_t commandBytes =
        std::accumulate(row.commands.begin(), row.commands.end(), std::uint64_t{0},
                        [](std::uint64_t sum, const Bytes& command) { return sum + command.size(); });
    EXPECT_EQ(printer->bulkOutByteCount(), commandBytes + kDataSize) << "nothing else reached the printer";

    // The dictionary holds exactly what the stages entered.
    std::vector<std::string> keys = {"AppUpdateMode", "DeviceObject", "ErrStat",   "ProductID",
                                     "RomObject",     "SendReadUSB",  "UpdateMode"};
    if (row.isZAVI) {
        keys.insert(keys.begin() + 3, "ISZAVI");
    }
    ASSERT_NE(seen.information, nullptr);
    EXPECT_EQ(seen.information->keys(), keys);
    EXPECT_EQ(seen.information->number("ISZAVI"), row.isZAVI ? std::optional<std::int64_t>(1) : std::nullopt);
    EXPECT_EQ(seen.information->number("UpdateMode"), row.updateMode);
    EXPECT_EQ(seen.information->number("ProductID"), kProductID);
    EXPECT_EQ(seen.information->number("AppUpdateMode"), 0);

    EXPECT_EQ(seen.stateNames(),
              (std::vector<std::string>{"Step2Progress_Default", "Step2Progress_Preparation",
                                        "Step2Progress_RomSending", "Step2Progress_RomWriting",
                                        "Step2Progress_RomSuccess"}));
    EXPECT_EQ(window().tovUpgradeStep(), 3);
    EXPECT_EQ(window().tovUpgradeS3ViewController().tovMessageField()->text(), localized(row.closingText));
    expectAlert("PopUp");
    expectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(
    Shift, CommandFormTest,
    testing::Values(CommandFormRow{"CommandLanguageBlocks",
                                   false,
                                   false,
                                   {hostSettingsBlock(), hostUpdateModeBlock()},
                                   {"block1", "block2"},
                                   false,
                                   1,
                                   "Step3_Text_001"},
                    CommandFormRow{
                        "XmlCommand", true, false, {hostXmlCommand()}, {"xml"}, true, 1, "Step3_Text_002"},
                    CommandFormRow{"AlreadyInFlushMode", true, true, {}, {}, false, 4, "Step3_Text_002"}),
    [](const auto& row) { return std::string(row.param.name); });

class ModeShiftTest : public StageFixture {};

TEST_F(ModeShiftTest, AMultiProductIDPrinterIsFoundUnderEitherIDAndReopenedUnderTheFirst) {
    const struct {
        std::uint16_t romProductID;
        std::uint16_t printerProductID;
    } rows[] = {{0x10E0, 0x10E0}, {0x10D6, 0x10E0}, {0x10E0, 0x10D6}, {0x10D6, 0x10D6}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << "ROM data for 0x" << row.romProductID
                                        << ", printer at 0x" << row.printerProductID);
        writeRom("fw.dat", row.romProductID);
        FirmwareUpdateSettings settings = updateSettings();
        settings.returnProductID = 0x10D6;
        attachUpdatingPrinter(settings, {.productID = row.printerProductID});
        passStepOne();
        EXPECT_EQ(app->tovAppUpdateMode(), 2U);
        runUpdate();

        EXPECT_EQ(handedOverStatus(), Status::Success);
        EXPECT_EQ(seen.information->number("ProductID"), 0x10D6);
        EXPECT_EQ(seen.information->number("AppUpdateMode"), 2);
        EXPECT_EQ(printer->productID(), 0x10D6);
        const FirmwareUpdateRecord record = protocol->record();
        EXPECT_EQ(record.commandNames(), (std::vector<std::string>{"block1", "block2"}));
        EXPECT_EQ(record.romDigest, romDataDigest(kDataSize));
        expectNothingHeld();

        TearDown();
        bus.detach(printer);
        seen = {};
    }
}

TEST_F(ModeShiftTest, WaitsWhileThePrinterIsBusyThenShiftsIt) {
    writeRom("fw.dat");
    attachUpdatingPrinter();
    protocol->showStatus("30");
    passStepOne();
    const double started = clock.now();
    runUpdate([&] {
        const auto busy = readsFrom(protocol->deviceIdReads(), started);
        if (std::ranges::count(busy, std::string("30"), &DeviceIdRead::status) >= 5) {
            protocol->showStatus(std::nullopt);
        }
    });

    EXPECT_EQ(handedOverStatus(), Status::Success);
    EXPECT_EQ(seen.information->number("UpdateMode"), 1);
    const std::vector<DeviceIdRead> reads = readsFrom(protocol->deviceIdReads(), started);
    const auto lastBusy =
        std::ranges::find(reads | std::views::reverse, std::string("30"), &DeviceIdRead::status);
    ASSERT_NE(lastBusy, (reads | std::views::reverse).end());
    const FirmwareUpdateRecord record = protocol->record();
    ASSERT_EQ(record.commandNames(), (std::vector<std::string>{"block1", "block2"}));
    EXPECT_GT(record.received.front().seconds, lastBusy->seconds) << "a command went to a busy printer";
    // The busy wait looks every 0.5 s, each time on a freshly opened link.
    const std::vector<DeviceIdRead> busyWait(reads.begin(), lastBusy.base() + 1);
    EXPECT_GE(busyWait.size(), 6U);
    expectGapsOfAtLeast(busyWait, 0.5);
    expectNothingHeld();
}

TEST_F(ModeShiftTest, GivesUpAfterThirtySixLooksWhenThePrinterNeverReachesFlushMode) {
    writeRom("fw.dat");
    FirmwareUpdateSettings settings = updateSettings();
    settings.shiftReturn = ShiftReturn::NormalMode;
    settings.returnAfterSeconds = 1.0;
    attachUpdatingPrinter(settings);
    passStepOne();
    runUpdate();

    EXPECT_EQ(handedOverStatus(), Status::PrinterStateRefused);
    EXPECT_EQ(state(), Default);
    const FirmwareUpdateRecord record = protocol->record();
    ASSERT_EQ(record.commandNames(), (std::vector<std::string>{"block1", "block2"}));
    const double shifted = record.received.back().seconds;
    const std::vector<DeviceIdRead> looks = readsFrom(protocol->deviceIdReads(), shifted);
    EXPECT_EQ(looks.size(), 36U);
    expectGapsOfAtLeast(looks, 5.0);
    ASSERT_FALSE(looks.empty());
    EXPECT_GE(looks.back().seconds - shifted, 180.0);
    // A notice: the wizard stays on step 2, ready to start again.
    expectAlert("Error_006");
    pressAlertDefault();
    EXPECT_EQ(terminations->count(), 0);
    EXPECT_TRUE(window().tovNextButton()->isEnabled());
    EXPECT_TRUE(window().tovCancelButton()->isEnabled());
    expectNothingHeld();
}

// --- Every way the shift can fail.

class ShiftFailureTest;

struct ShiftFailureRow {
    const char* name = "";
    bool zavi = false;
    bool multiRom = false;
    // After step 1, before Start.
    std::function<void(ShiftFailureTest&)> arrange = {};
    // After every pass of the window while the update runs.
    std::function<void(ShiftFailureTest&)> eachPass = {};
    std::uint32_t status = 0;
    std::string_view state = {};
    const char* alertKey = nullptr;
    bool ends = false; // the program ends when the alert is dismissed
    std::vector<std::string> commands = {};
};

void PrintTo(const ShiftFailureRow& row, std::ostream* out) {
    *out << row.name;
}

class ShiftFailureTest : public StageFixture, public testing::WithParamInterface<ShiftFailureRow> {
public:
    static std::vector<ShiftFailureRow> rows();
};

std::vector<ShiftFailureRow> ShiftFailureTest::rows() {
    const auto busyLooks = [](const ShiftFailureTest& t) {
        return std::ranges::count(t.protocol->deviceIdReads(), std::string("30"), &DeviceIdRead::status);
    };
    const auto showStatus = [](const char* status) {
        return [status](ShiftFailureTest& t) { t.protocol->showStatus(status); };
    };
    return {
        {.name = "PrinterGone",
         .arrange = [](ShiftFailureTest& t) { t.bus.detach(t.printer); },
         .status = 0x9004,
         .state = Default,
         .alertKey = "Error_003"},
        {.name = "SecondPrinter",
         .arrange = [](ShiftFailureTest& t) { (void)t.bus.attach(PrinterDescription::standard(kProductID)); },
         .status = 0x9003,
         .state = Default,
         .alertKey = "Error_004"},
        {.name = "InterfacesUnlisted",
         .arrange = [](ShiftFailureTest& t) { t.usb.setFault(VirtualUsbFault::ReadConfiguration, true); },
         .status = 0x900C,
         .state = Default,
         .alertKey = "Error_006"},
        {.name = "DeviceIdUnreadable",
         .arrange = [](ShiftFailureTest& t) { t.printer->setDeviceIdFault(SimStatus::Stall); },
         .status = 0x900C,
         .state = Default,
         .alertKey = "Error_006"},
        {.name = "VersionIdentifierNowDiffers",
         .multiRom = true,
         .arrange =
             [](ShiftFailureTest& t) {
                 DeviceIdFields fields = t.printer->deviceId();
                 fields.version = "1.10B";
                 t.printer->setDeviceId(fields);
             },
         .status = 0x900B,
         .state = Default,
         .alertKey = "Error_006"},
        {.name = "NotUpdatable",
         .arrange = showStatus("20"),
         .status = 0x900B,
         .state = Default,
         .alertKey = "Error_006"},
        {.name = "FlushModeFailure",
         .arrange = showStatus("90"),
         .status = 0x900B,
         .state = Default,
         .alertKey = "Error_006"},
        {.name = "WritingFinished",
         .arrange = showStatus("C0"),
         .status = 0x900B,
         .state = Default,
         .alertKey = "Error_006"},
        // Faults that set in while the busy wait goes on, so that its next look fails.
        {.name = "OpenFailsWhileBusy",
         .arrange = showStatus("30"),
         .eachPass =
             [busyLooks](ShiftFailureTest& t) {
                 if (busyLooks(t) >= 4) {
                     t.usb.setFault(VirtualUsbFault::ListDevices, true);
                 }
             },
         .status = 0x200,
         .state = Default,
         .alertKey = "Error_006"},
        {.name = "DeviceIdUnreadableWhileBusy",
         .arrange = showStatus("30"),
         .eachPass =
             [busyLooks](ShiftFailureTest& t) {
                 if (busyLooks(t) >= 4) {
                     t.printer->setDeviceIdFault(SimStatus::Timeout);
                 }
             },
         .status = 0x900C,
         .state = Default,
         .alertKey = "Error_006"},
        {.name = "SettingsBlockRefused",
         .arrange = [](ShiftFailureTest& t) { t.printer->setBulkOutFault(SimStatus::Stall); },
         .status = 0x900F,
         .state = Default,
         .alertKey = "Error_012"},
        {.name = "UpdateModeBlockRefused",
         .arrange = [](ShiftFailureTest& t) { t.printer->setBulkOutFault(SimStatus::Stall, 1); },
         .status = 0x900F,
         .state = Default,
         .alertKey = "Error_012",
         .commands = {"block1"}},
        {.name = "XmlCommandRefused",
         .zavi = true,
         .arrange = [](ShiftFailureTest& t) { t.printer->setBulkOutFault(SimStatus::Timeout); },
         .status = 0x900F,
         .state = Default,
         .alertKey = "Error_012"},
        {.name = "GoneBeforeTheTransfer",
         .arrange =
             [](ShiftFailureTest& t) {
                 // Pulled out right after the shift thread found it in flush mode.
                 t.protocol->afterCatchUp = [observed = t.protocol.get(),
                                             left = false](PrinterContext& printer) mutable {
                     const auto reads = observed->deviceIdReads();
                     if (!left && !reads.empty() && reads.back().status == "80") {
                         left = true;
                         printer.leaveBus(std::nullopt, std::nullopt);
                     }
                 };
             },
         .status = 0x9004,
         .state = RomWritingInterruption,
         .alertKey = "Error_009",
         .ends = true,
         .commands = {"block1", "block2"}},
    };
}

TEST_P(ShiftFailureTest, EndsWithTheStatusStateAndAlertOfTheFailure) {
    const ShiftFailureRow& row = GetParam();
    writeRom("fw-a.dat", kProductID, "1.20A");
    if (row.multiRom) {
        writeRom("fw-b.dat", kProductID, "1.20B");
    }
    attachUpdatingPrinter(updateSettings(), {.zavi = row.zavi});
    passStepOne();
    row.arrange(*this);
    runUpdate([&] {
        if (row.eachPass) {
            row.eachPass(*this);
        }
    });

    EXPECT_EQ(toUInt(handedOverStatus()), row.status);
    EXPECT_EQ(state(), row.state);
    EXPECT_EQ(protocol->record().commandNames(), row.commands);
    EXPECT_EQ(protocol->record().romBytes, 0U);
    EXPECT_EQ(window().tovUpgradeStep(), 2);
    const bool idle = row.state == Default;
    EXPECT_EQ(window().tovCancelButton()->isEnabled(), idle);
    EXPECT_EQ(window().tovPreviousButton()->isEnabled(), idle);
    expectNothingHeld();
    expectAlert(row.alertKey);
    pressAlertDefault();
    EXPECT_EQ(terminations->count(), row.ends ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Shift, ShiftFailureTest, testing::ValuesIn(ShiftFailureTest::rows()),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace tov

/*
 * Test support for driving the firmware update directly, without the window, on the simulated
 * host, USB bus and clock. passStepOne picks the startup ROM data file into the plan and runs the
 * printer check. runUpdate then starts the update and runs the host until the recorder has an
 * outcome. UpdateRecorder gets the update's callbacks and keeps each of them with the clock time
 * of its arrival, which the free functions turn into lists of times for expectTimes. startOver
 * builds a new update and recorder and detaches the printer, so one test can make a second run.
 */
#include "UpdateFixture.h"

#include "rom/RomDataSource.h"
#include "rom/RomFileCheck.h"
#include "rom/RomFileList.h"
#include "rom/RomFileWriter.h"
#include "text/Sha256Hasher.h"
#include "update/Alert.h"
#include "update/PrinterCheck.h"

#include <algorithm>
#include <iterator>

namespace tov {

namespace {

// Shared by writeRom and romDataDigest, so the digest is computed over the bytes the file holds.
constexpr std::uint64_t kRomDataSeed = 7;

// The clock counts whole nanoseconds.
constexpr double kClockResolution = 1e-9;

} // namespace

// The interval is open below and closed above. Reads at 5, 10 and 15 with after 5 and upTo 15 give
// the reads at 10 and 15.
std::vector<DeviceIdRead> readsAfter(const std::vector<DeviceIdRead>& reads, double after, double upTo) {
    std::vector<DeviceIdRead> within;
    std::ranges::copy_if(reads, std::back_inserter(within), [after, upTo](const DeviceIdRead& read) {
        return read.seconds > after && read.seconds <= upTo;
    });
    return within;
}

std::vector<double> timesOf(const std::vector<DeviceIdRead>& reads) {
    std::vector<double> times;
    std::ranges::transform(reads, std::back_inserter(times), &DeviceIdRead::seconds);
    return times;
}

std::vector<double> timesOf(const std::vector<BarValue>& values) {
    std::vector<double> times;
    std::ranges::transform(values, std::back_inserter(times), &BarValue::seconds);
    return times;
}

void expectTimes(const std::vector<double>& times, const std::vector<double>& expected) {
    // The ASSERT returns before the loop when the sizes differ, so the loop never indexes past
    // either vector.
    ASSERT_EQ(times.size(), expected.size()) << ::testing::PrintToString(times);
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_NEAR(times[i], expected[i], kClockResolution) << "time " << i;
    }
}

std::vector<ProgressState> UpdateRecorder::stateSequence() const {
    std::vector<ProgressState> sequence;
    for (const StateSeen& state : states) {
        sequence.push_back(state.state);
    }
    return sequence;
}

// Returns the first time the state was entered. Unlike the window fixture's transcript, every
// report is stored here, repeats included.
std::optional<double> UpdateRecorder::timeOf(ProgressState state) const {
    const auto found = std::ranges::find(states, state, &StateSeen::state);
    return found == states.end() ? std::nullopt : std::optional(found->seconds);
}

void UpdateRecorder::progressStateChanged(ProgressState state) {
    states.push_back({state, clock_.now()});
}

void UpdateRecorder::sendBarMoved(float percent) {
    sendBar.push_back({percent, clock_.now()});
}

void UpdateRecorder::writeBarMoved(float percent, bool drawNow) {
    // Every move is kept in writeBar. Moves to be drawn at once are also kept in writeBarDrawnNow,
    // with the same time.
    writeBar.push_back({percent, clock_.now()});
    if (drawNow) {
        writeBarDrawnNow.push_back({percent, clock_.now()});
    }
}

void UpdateRecorder::writingMessageBlinked(bool shown) {
    blinks.push_back({shown, clock_.now()});
}

void UpdateRecorder::printerRead(const DeviceId& printer) {
    printersRead.push_back(printer);
}

void UpdateRecorder::updateEnded(const UpdateOutcome& ended) {
    // A second end is reported as a failure, and it still replaces the first outcome and its time.
    EXPECT_FALSE(outcome.has_value()) << "an update ended twice";
    outcome = ended;
    endedAt = clock_.now();
}

std::filesystem::path UpdateFixture::romPath(const std::string& name) const {
    // Here the data folder already yields a filesystem path, so no conversion is needed.
    return dataFolder.path() / name;
}

std::filesystem::path UpdateFixture::writeRom(const std::string& name, std::uint32_t productId,
                                              const std::string& version, std::uint32_t dataSize,
                                              std::uint32_t flushTime) {
    const std::filesystem::path path = romPath(name);
    std::filesystem::create_directories(path.parent_path());
    RomHeader header;
    header.printerNames = {"Inkjet 500"};
    header.version = version;
    header.flushTime = flushTime;
    header.productID = productId;
    SeededRomData data(dataSize, kRomDataSeed);
    // EXPECT rather than ASSERT, so the path is returned even after a failed write.
    const RomWriteResult result = writeRomFile(path.string(), header, data);
    EXPECT_TRUE(result.written) << result.reason;
    return path;
}

std::string UpdateFixture::romDataDigest(std::uint32_t dataSize) {
    std::vector<std::uint8_t> bytes(dataSize);
    SeededRomData data(dataSize, kRomDataSeed);
    std::string error;
    EXPECT_TRUE(data.read(bytes, error)) << error;
    Sha256Hasher digest;
    digest.update(bytes);
    return digest.hexDigest();
}

FirmwareUpdateSettings UpdateFixture::updateSettings(std::uint32_t expectedRomBytes) {
    FirmwareUpdateSettings settings;
    settings.returnAfterSeconds = 10.0;
    settings.expectedRomBytes = expectedRomBytes;
    settings.writeSeconds = 30.0;
    return settings;
}

void UpdateFixture::attachUpdatingPrinter(FirmwareUpdateSettings settings, const PrinterSetup& setup) {
    PrinterDescription description = PrinterDescription::standard(setup.productId);
    description.deviceId.model = "Inkjet 500";
    description.deviceId.version = setup.version;
    description.deviceId.commandSet = setup.zavi ? "IJL,ZAVI" : "IJL";
    protocol = std::make_shared<ObservedProtocol>(std::move(settings));
    printer = bus.attach(std::move(description));
    printer->setProtocol(protocol);
}

void UpdateFixture::passStepOne() {
    // The plan's ROM data is the file chosen at startup from the data folder. When no file
    // qualifies, the method stops here.
    plan.rom = romModelWithRomPath(startupRomPath(dataFolder.path()));
    ASSERT_NE(plan.rom, nullptr) << "no valid ROM data file";
    // The check runs against the same USB backend and clock that the update uses later.
    const Status checked = checkPrinter(plan, usb, clock, dataFolder.path());
    ASSERT_EQ(checked, Status::Success) << "the printer check failed";
}

void UpdateFixture::runUpdate(const std::function<void()>& eachPass) {
    // Taken before start, so the stage durations are measured from the moment the update was asked
    // to begin.
    startedAt = clock.now();
    update->start(plan);
    (void)host.runUntil([this] { return seen->outcome.has_value(); }, eachPass);
}

void UpdateFixture::startOver() {
    // The update is destroyed before the recorder it was built with is replaced.
    update.reset();
    seen = std::make_unique<UpdateRecorder>(clock);
    update = std::make_unique<FirmwareUpdate>(host, *seen, usb, clock);
    plan = {};
    // The printer is detached, if one is attached, so the next attachUpdatingPrinter call starts
    // on an empty bus.
    if (printer != nullptr) {
        bus.detach(printer);
    }
    printer.reset();
    protocol.reset();
}

void UpdateFixture::expectNothingHeld() const {
    EXPECT_EQ(usb.openHandleCount(), 0U);
    for (const std::shared_ptr<VirtualPrinter>& attached : bus.printers()) {
        EXPECT_EQ(attached->clientCount(), 0U);
        EXPECT_TRUE(attached->claimedInterfaces().empty());
    }
}

Status UpdateFixture::endStatus() const {
    EXPECT_TRUE(seen->outcome.has_value()) << "the update never ended";
    // Without an outcome, a failure is recorded and Success is returned, so the callers'
    // comparisons still run.
    return seen->outcome ? seen->outcome->status : Status::Success;
}

void UpdateFixture::expectEndAlert(std::string_view key, bool endsProgram) const {
    // The alert is derived from the end status and the update's final state. The test checks its
    // message key and that it ends the program exactly when the alert is fatal.
    const Alert alert = alertFor(endStatus(), 2, update->state());
    EXPECT_EQ(alert.messageKey, key);
    EXPECT_EQ(alert.kind == AlertKind::Fatal, endsProgram);
}

} // namespace tov

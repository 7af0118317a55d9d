// What an update leaves behind for whoever has to find out what happened: its log lines, what it
// was doing when it failed, and the record of the attempt for the history.
#include "UpdateFixture.h"
#include "support/TempFolder.h"
#include "text/Log.h"
#include "update/UpdateHistory.h"

#include <algorithm>
#include <mutex>

namespace tov {
namespace {

// One message as received by the sink, kept with its area and level so that tests can filter on
// both.
struct LogLine {
    LogArea area;
    LogLevel level;
    std::string text;
};

// Keeps the messages of every layer from every thread while it is the sink.
class LogRecorder final : public LogSink {
public:
    // The recorder makes itself the sink on construction. A recorder built later replaces it as
    // sink until that one is destroyed.
    explicit LogRecorder(LogLevel lowest) : lowest_(lowest) { setLogSink(this); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;
    // Destruction clears the sink instead of restoring an earlier one, so logging stops once any
    // recorder goes.
    ~LogRecorder() override { setLogSink(nullptr); }

    // Only the level decides what is taken: every area is kept at lowest_ or above.
    [[nodiscard]] bool takes(LogArea /*area*/, LogLevel level) const override { return level >= lowest_; }
    void write(LogArea area, LogLevel level, std::string_view message) override {
        // Messages can come from the update's own threads, so every access to lines_ takes the
        // lock.
        const std::scoped_lock lock(mutex_);
        lines_.push_back({area, level, std::string(message)});
    }

    // The level must match exactly. A query for Warning leaves out Info lines even though both
    // were taken.
    [[nodiscard]] std::vector<std::string> texts(LogArea area, LogLevel level) const {
        const std::scoped_lock lock(mutex_);
        std::vector<std::string> texts;
        for (const LogLine& line : lines_) {
            if (line.area == area && line.level == level) {
                texts.push_back(line.text);
            }
        }
        return texts;
    }

private:
    const LogLevel lowest_;
    // mutable so that the const texts() can lock it.
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

// Each of the beginnings must start a line, in this order, with any lines between them.
void expectLinesStartingInOrder(const std::vector<std::string>& lines,
                                const std::vector<std::string>& starts) {
    auto line = lines.begin();
    for (const std::string& start : starts) {
        // The search continues after the previous match, so each line can satisfy only one
        // beginning. With starts a and b, the lines a1, x, b1 pass, but b1, a1 fail.
        line = std::find_if(line, lines.end(),
                            [&start](const std::string& text) { return text.starts_with(start); });
        if (line == lines.end()) {
            ADD_FAILURE() << "no line, in order, starts with: " << start << "\n"
                          << ::testing::PrintToString(lines);
            return;
        }
        // Moving past the match keeps two equal beginnings from both matching the same line.
        ++line;
    }
}

class UpdateDiagnosticsTest : public UpdateFixture {
protected:
    // Runs an update of the fixture's file on a printer with the settings, through step 1.
    void runOn(FirmwareUpdateSettings settings) {
        // The file name follows the fixture's ROM version, and the log checks below expect exactly
        // this name.
        writeRom("P-1.20A.dat");
        attachUpdatingPrinter(std::move(settings));
        passStepOne();
        runUpdate();
    }

    [[nodiscard]] const UpdateRecord& record() const {
        // Both the outcome and its record must be present. The record is dereferenced after this
        // check whether it passed or not.
        EXPECT_TRUE(seen->outcome && seen->outcome->record) << "the update ended without a record";
        return *seen->outcome->record;
    }

    // The durations of the stages, from the times at which the update's states were set: the
    // shift until sending, the sending until the 5-second pause, the write wait until the end.
    void expectStageSecondsFromTheStates() const {
        // The time of the first RomSending and RomWriting states, measured on the same clock as
        // startedAt and endedAt.
        const double sending = seen->timeOf(ProgressState::RomSending).value_or(0.0);
        const double writing = seen->timeOf(ProgressState::RomWriting).value_or(0.0);
        const StageSeconds& seconds = record().stageSeconds;
        ASSERT_TRUE(seconds.shift && seconds.sending && seconds.writing);
        // For example, started at 0, sending at 10 and writing at 15 give 10 s of shift and 0 s of
        // sending, because the 5 s before writing are not counted.
        expectTimes({*seconds.shift, *seconds.sending, *seconds.writing},
                    {sending - startedAt, writing - 5.0 - sending, seen->endedAt - writing});
    }

    // Built with the fixture, so it is the sink for the whole test and keeps every line at Info or
    // above.
    LogRecorder log{LogLevel::Info};
};

TEST_F(UpdateDiagnosticsTest, ASuccessfulUpdateLogsEachStepAndRecordsTheRun) {
    runOn(updateSettings());
    ASSERT_EQ(endStatus(), Status::Success);

    const std::vector<std::string> info = log.texts(LogArea::Update, LogLevel::Info);
    // The expected lines follow from the settings: the printer returns 10 s after the shift, no
    // send rate is set so sending takes 0 s of clock, and 10000 bytes go in blocks of 4096, 4096
    // and 1808.
    expectLinesStartingInOrder(
        info,
        {"data folder " + dataFolder.path().string() + ": 1 ROM data files, single-ROM packaging",
         "printer found: Inkjet 500, product ID 0x1101, firmware 1.10A, STA 10 (NormalReady)",
         "ROM data file chosen: P-1.20A.dat, version 1.20A, product ID 0x1101, 10000 bytes of ROM data",
         "update started: printer Inkjet 500, firmware 1.10A; ROM data file P-1.20A.dat, version 1.20A",
         "ROM data file P-1.20A.dat: SHA-256 of its 10000 bytes of ROM data " + romDataDigest(kDataSize),
         "printer opened: Inkjet 500, product ID 0x1101, serial number VP000001, firmware 1.10A, STA 10 "
         "(NormalReady)",
         "shift command sent: the settings and update-mode blocks",
         "printer gone from the bus 5.000 s after the shift command",
         "printer back in its update mode under product ID 0x1101, 10.000 s after the shift command",
         "sending started: 10000 bytes of ROM data from P-1.20A.dat in 4096-byte blocks",
         "sending finished: 10000 bytes in 0.000 s", "writing started: the printer writes the ROM data",
         "writing finished after ", "update ended: Step2Progress_RomSuccess, 0x0000 Success, after "});
    // A successful run logs no warnings in either area.
    EXPECT_TRUE(log.texts(LogArea::Update, LogLevel::Warning).empty());
    EXPECT_TRUE(log.texts(LogArea::Link, LogLevel::Warning).empty());
    // No full device ID at info level.
    for (const std::string& line : info) {
        // MDL: is the model field of a full device ID, so no Info line may contain it.
        EXPECT_EQ(line.find("MDL:"), std::string::npos) << line;
    }

    // An empty failed operation is how success is recorded, both in the outcome and in the record.
    EXPECT_EQ(seen->outcome->failedOperation, "");
    const UpdateRecord& run = record();
    EXPECT_EQ(run.printerModel, "Inkjet 500");
    EXPECT_EQ(run.productId, kProductId);
    EXPECT_EQ(run.serialNumber, "VP000001");
    EXPECT_EQ(run.versionBefore, kPrinterVersion);
    EXPECT_EQ(run.versionAfter, kRomVersion);
    EXPECT_EQ(run.romFile, "P-1.20A.dat");
    EXPECT_EQ(run.romVersion, kRomVersion);
    EXPECT_EQ(run.romDataSha256, romDataDigest(kDataSize));
    EXPECT_EQ(run.romDataBytes, kDataSize);
    EXPECT_EQ(run.bytesSent, kDataSize);
    EXPECT_EQ(run.status, Status::Success);
    EXPECT_EQ(run.state, "Step2Progress_RomSuccess");
    EXPECT_EQ(run.alert, "PopUp");
    EXPECT_EQ(run.failedOperation, "");
    // started can equal ended; only a reversed pair fails.
    EXPECT_LE(run.started, run.ended);
    expectStageSecondsFromTheStates();
}

TEST_F(UpdateDiagnosticsTest, AFailedTransferIsAWarningWithItsStatusOperationAndPrinter) {
    FirmwareUpdateSettings settings = updateSettings();
    settings.faults = {
        BulkOutFault{.from = FaultTrigger::afterRomBytes(2 * 4096), .status = SimStatus::Stall}};
    runOn(settings);
    ASSERT_EQ(endStatus(), Status::TransferFailed);

    // The same text is expected as the outcome's failed operation, as the start of the warning and
    // in the record.
    const std::string operation = "sending the ROM data, 8192 of 10000 bytes sent: a bulk write failed";
    EXPECT_EQ(seen->outcome->failedOperation, operation);
    EXPECT_EQ(log.texts(LogArea::Update, LogLevel::Warning),
              std::vector<std::string>{operation + ": 0x900F TransferFailed; printer Inkjet 500, product ID "
                                                   "0x1101, serial number VP000001"});
    const std::vector<std::string> linkWarnings = log.texts(LogArea::Link, LogLevel::Warning);
    // The stall appears exactly once at link level, in addition to the Update warning.
    ASSERT_EQ(linkWarnings.size(), 1U);
    EXPECT_TRUE(linkWarnings[0].starts_with("3a5c:1101 (bus ")) << linkWarnings[0];
    EXPECT_TRUE(
        linkWarnings[0].ends_with(": bulk write to endpoint 0x01 failed: stall, 0 of 1808 bytes moved"))
        << linkWarnings[0];

    const UpdateRecord& run = record();
    EXPECT_EQ(run.status, Status::TransferFailed);
    EXPECT_EQ(run.state, "Step2Progress_RomSendingInterruption");
    EXPECT_EQ(run.alert, "Error_008");
    EXPECT_EQ(run.failedOperation, operation);
    // Only the two complete blocks count as sent.
    EXPECT_EQ(run.bytesSent, 2 * 4096U);
    // Part of the ROM data reached the printer: what it runs now is not known.
    EXPECT_EQ(run.versionAfter, std::nullopt);
    // Writing never started, so it has no duration.
    EXPECT_EQ(run.stageSeconds.writing, std::nullopt);
}

TEST_F(UpdateDiagnosticsTest, AShiftThatFailsNamesWhatItWasDoingAndLeavesTheFirmwareAsItWas) {
    FirmwareUpdateSettings settings = updateSettings();
    settings.shiftReturn = ShiftReturn::Never;
    runOn(settings);
    ASSERT_EQ(endStatus(), Status::PrinterStateRefused);

    // 36 looks in 180 s of clock means one look every 5 s.
    const std::string operation = "waiting for the printer to come back in its update mode under product ID "
                                  "0x1101 (36 looks, 180.000 s)";
    EXPECT_EQ(seen->outcome->failedOperation, operation);
    const UpdateRecord& run = record();
    EXPECT_EQ(run.alert, "Error_006");
    // No ROM data reached the printer, so its firmware after the update is still its firmware from
    // before.
    EXPECT_EQ(run.versionAfter, kPrinterVersion);
    EXPECT_EQ(run.bytesSent, 0U);
    EXPECT_TRUE(run.stageSeconds.shift.has_value());
    // Only the shift stage ran, so it alone has a duration.
    EXPECT_EQ(run.stageSeconds.sending, std::nullopt);
}

TEST_F(UpdateDiagnosticsTest, TheHistoryReadsBackASuccessfulAndAFailedUpdate) {
    const testing::TempFolder state;
    // The history file is placed in its own temporary folder, so it starts empty and the read-back
    // below sees exactly two records.
    const UpdateHistory history(state.path() / "history.jsonl");
    runOn(updateSettings());
    // A successful append returns no error.
    ASSERT_EQ(history.append(record()), std::nullopt);
    // Copied because startOver below replaces the recorder that holds the record.
    const UpdateRecord succeeded = record();

    // startOver gives the second run a fresh update, recorder and plan; runOn then writes the file
    // again and attaches a new printer.
    startOver();
    FirmwareUpdateSettings failing = updateSettings();
    failing.writeOutcome = WriteOutcome::Failed6;
    runOn(failing);
    ASSERT_EQ(endStatus(), Status::WriteStatusFailed);
    ASSERT_EQ(history.append(record()), std::nullopt);

    const HistoryReading reading = history.read();
    ASSERT_EQ(reading.records.size(), 2U);
    // Times are kept to the millisecond, durations too.
    EXPECT_EQ(reading.records[0].status, Status::Success);
    EXPECT_EQ(reading.records[0].romDataSha256, succeeded.romDataSha256);
    // The record read back is the start time rounded down to the millisecond, so the comparison
    // uses the same rounding.
    EXPECT_EQ(reading.records[0].started, std::chrono::floor<std::chrono::milliseconds>(succeeded.started));
    // A tolerance of 0.0005 s accepts a duration within half a millisecond of the one recorded.
    EXPECT_NEAR(*reading.records[0].stageSeconds.writing, *succeeded.stageSeconds.writing, 0.0005);
    EXPECT_EQ(reading.records[1].status, Status::WriteStatusFailed);
    EXPECT_EQ(reading.records[1].state, "Step2Progress_RomWritingInterruption");
    EXPECT_EQ(reading.records[1].alert, "Error_009");
    EXPECT_TRUE(reading.records[1].failedOperation.starts_with(
        "writing the ROM data into flash memory: the printer reported a failure "))
        << reading.records[1].failedOperation;
    EXPECT_EQ(reading.records[1].versionAfter, std::nullopt);
    // Write failed only after all 10000 bytes were sent.
    EXPECT_EQ(reading.records[1].bytesSent, kDataSize);
}

TEST_F(UpdateDiagnosticsTest, DebugShowsEachTransferAndEachStatusPoll) {
    // While this recorder lives, it replaces the fixture's log as the sink and takes Debug lines
    // as well.
    LogRecorder everything(LogLevel::Debug);
    runOn(updateSettings());
    ASSERT_EQ(endStatus(), Status::Success);

    const std::vector<std::string> link = everything.texts(LogArea::Link, LogLevel::Debug);
    const auto writes = std::ranges::count_if(link, [](const std::string& line) {
        return line.find(": bulk write to endpoint 0x01: ") != std::string::npos;
    });
    // The two command-language blocks, then three blocks of ROM data.
    EXPECT_EQ(writes, 2 + 3);
    const auto reads = std::ranges::count_if(link, [](const std::string& line) {
        return line.find(": GET_DEVICE_ID: MFG:") != std::string::npos;
    });
    // One debug line for each device ID the simulated printer served, so no read goes unlogged.
    EXPECT_EQ(static_cast<std::size_t>(reads), protocol->deviceIdReads().size());
    const std::vector<std::string> stages = everything.texts(LogArea::Update, LogLevel::Debug);
    EXPECT_TRUE(std::ranges::any_of(
        stages, [](const std::string& line) { return line.starts_with("status poll while writing: STA "); }));
    EXPECT_TRUE(std::ranges::any_of(stages, [](const std::string& line) {
        // The printer is looked for with a numbered look, the first of the 36 allowed.
        return line.starts_with("look 1 of 36 for product ID 0x1101: ");
    }));
}

} // namespace
} // namespace tov

#include "UpdateFixture.h"

#include <algorithm>
#include <cmath>

namespace tov {
namespace {

// The write bar's values while the printer writes, and the finishing run to 100.
struct WriteBarParts {
    std::vector<BarValue> waiting;
    std::vector<BarValue> finishing;
};

WriteBarParts splitWriteBar(const UpdateRecorder& seen) {
    WriteBarParts parts;
    parts.finishing = seen.writeBarDrawnNow;
    parts.waiting.assign(seen.writeBar.begin(),
                         seen.writeBar.end() - static_cast<std::ptrdiff_t>(seen.writeBarDrawnNow.size()));
    return parts;
}

std::vector<double> valuesOf(const std::vector<BarValue>& bar) {
    std::vector<double> values;
    for (const BarValue& value : bar) {
        values.push_back(value.value);
    }
    return values;
}

class FlashWaitTest : public UpdateFixture {};

TEST_F(FlashWaitTest, TheBarFollowsTheFlushTimeUpTo90AndRunsUpTo100WhenThePrinterIsDone) {
    writeRom("fw.dat", kProductId, kRomVersion, kDataSize, 20);
    FirmwareUpdateSettings settings = updateSettings();
    settings.writeSeconds = 40.0;
    attachUpdatingPrinter(settings);
    passStepOne();
    runUpdate();

    EXPECT_EQ(endStatus(), Status::Success);
    const WriteBarParts parts = splitWriteBar(*seen);
    ASSERT_FALSE(parts.waiting.empty());
    const std::optional<double> writing = seen->timeOf(ProgressState::RomWriting);
    ASSERT_TRUE(writing);
    // A pass every 0.1 s; each shows the share of the 20 s flush time that had passed when the
    // pass began, up to 90.
    for (std::size_t pass = 0; pass < parts.waiting.size(); ++pass) {
        const double began = 0.1 * static_cast<double>(pass);
        EXPECT_NEAR(parts.waiting[pass].seconds - *writing, began + 0.1, 1e-6) << "pass " << pass;
        EXPECT_NEAR(parts.waiting[pass].value, std::min(90.0, began / 20.0 * 100.0), 1e-3) << "pass " << pass;
    }
    EXPECT_EQ(parts.waiting.back().value, 90.0);
    EXPECT_EQ(valuesOf(parts.finishing), (std::vector<double>{92.0, 94.0, 96.0, 98.0, 100.0}));
    // The finishing steps are 0.02 s apart, and the end comes 1 s after the last one.
    for (std::size_t step = 1; step < parts.finishing.size(); ++step) {
        EXPECT_NEAR(parts.finishing[step].seconds - parts.finishing[step - 1].seconds, 0.02, 1e-9);
    }
    const std::optional<double> success = seen->timeOf(ProgressState::RomSuccess);
    ASSERT_TRUE(success);
    EXPECT_NEAR(*success - parts.finishing.back().seconds, 0.02 + 1.0, 1e-9);
}

TEST_F(FlashWaitTest, ThePrinterIsPolledEveryFourSecondsAndItsFinishSeenAtTheNextPoll) {
    writeRom("fw.dat");
    FirmwareUpdateSettings settings = updateSettings();
    settings.writeSeconds = 30.0;
    attachUpdatingPrinter(settings);
    passStepOne();
    runUpdate();

    EXPECT_EQ(endStatus(), Status::Success);
    const std::optional<double> writing = seen->timeOf(ProgressState::RomWriting);
    ASSERT_TRUE(writing);
    std::vector<double> polls;
    for (const DeviceIdRead& read : protocol->deviceIdReads()) {
        if (read.seconds > *writing) {
            polls.push_back(read.seconds - *writing);
        }
    }
    // A poll comes with the first pass after more than 4 s since the last: every 41 passes.
    ASSERT_FALSE(polls.empty());
    for (std::size_t poll = 0; poll < polls.size(); ++poll) {
        EXPECT_NEAR(polls[poll], 4.1 * static_cast<double>(poll + 1), 1e-6) << "poll " << poll;
    }
    // The printer finished 30 s after the data was in, which is before writing began by the
    // 5 s pause: the first poll after that sees it.
    const double finished = 30.0 - 5.0;
    EXPECT_GE(polls.back(), finished);
    EXPECT_LT(polls[polls.size() - 2], finished);
}

TEST_F(FlashWaitTest, AnEarlyFinishRunsTheBarUpFromWhereItStoodInStepsOfTwo) {
    writeRom("fw.dat", kProductId, kRomVersion, kDataSize, 1000);
    FirmwareUpdateSettings settings = updateSettings();
    settings.writeSeconds = 6.0;
    attachUpdatingPrinter(settings);
    passStepOne();
    runUpdate();

    EXPECT_EQ(endStatus(), Status::Success);
    const WriteBarParts parts = splitWriteBar(*seen);
    ASSERT_FALSE(parts.waiting.empty());
    const double from = parts.waiting.back().value;
    EXPECT_LT(from, 90.0) << "the printer finished long before the 1000 s flush time was up";
    const auto steps = static_cast<std::size_t>((100.0 - from) * 0.5);
    ASSERT_EQ(parts.finishing.size(), steps);
    for (std::size_t step = 0; step + 1 < steps; ++step) {
        EXPECT_NEAR(parts.finishing[step].value, from + 2.0 * static_cast<double>(step + 1), 1e-4);
    }
    EXPECT_EQ(parts.finishing.back().value, 100.0);
}

TEST_F(FlashWaitTest, WithoutAFlushTimeTheBarStandsAtTheCap) {
    writeRom("fw.dat");
    attachUpdatingPrinter();
    passStepOne();
    auto rom = std::make_shared<RomFile>(*plan.rom);
    rom->setFlushTime(0);
    plan.rom = rom;
    runUpdate();

    EXPECT_EQ(endStatus(), Status::Success);
    const std::vector<double> waiting = valuesOf(splitWriteBar(*seen).waiting);
    ASSERT_FALSE(waiting.empty());
    EXPECT_TRUE(std::ranges::all_of(waiting, [](double value) { return value == 90.0; }));
}

TEST_F(FlashWaitTest, TheMessageBlinksEveryHalfSecondWhileThePrinterWritesAndStopsAfterwards) {
    writeRom("fw.dat");
    attachUpdatingPrinter();
    passStepOne();
    runUpdate();

    EXPECT_EQ(endStatus(), Status::Success);
    const std::optional<double> writing = seen->timeOf(ProgressState::RomWriting);
    ASSERT_TRUE(writing);
    ASSERT_GE(seen->blinks.size(), 40U) << "25 s of writing";
    for (std::size_t tick = 0; tick < seen->blinks.size(); ++tick) {
        SCOPED_TRACE(tick);
        // Shown on the first tick, half a second after writing began, then blank, and so on.
        EXPECT_EQ(seen->blinks[tick].shown, tick % 2 == 0);
        EXPECT_NEAR(seen->blinks[tick].seconds - *writing, 0.5 * static_cast<double>(tick + 1), 1e-9);
    }
    EXPECT_LE(seen->blinks.back().seconds, seen->endedAt);
    EXPECT_EQ(host.activeTimerCount(), 0U) << "the blinking goes on after the update";
}

TEST_F(FlashWaitTest, FailuresWhileWritingInterruptTheUpdate) {
    const struct {
        const char* what;
        WriteOutcome outcome;
        std::optional<ProtocolFault> fault;
    } rows[] = {
        {"writing failed, ROM mode 5", WriteOutcome::Failed5, std::nullopt},
        {"writing failed, ROM mode 6", WriteOutcome::Failed6, std::nullopt},
        {"status unreadable", WriteOutcome::Finished,
         DeviceIdFault{.from = FaultTrigger::after(PrinterState::Writing, 5.0), .status = SimStatus::Timeout}},
        {"unplugged", WriteOutcome::Finished, UnplugFault{.at = FaultTrigger::after(PrinterState::Writing, 5.0)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        writeRom("fw.dat");
        FirmwareUpdateSettings settings = updateSettings();
        settings.writeOutcome = row.outcome;
        if (row.fault) {
            settings.faults = {*row.fault};
        }
        attachUpdatingPrinter(settings);
        passStepOne();
        runUpdate();

        EXPECT_EQ(endStatus(), Status::WriteStatusFailed);
        EXPECT_EQ(update->state(), ProgressState::RomWritingInterruption);
        EXPECT_EQ(seen->stateSequence().back(), ProgressState::RomWritingInterruption);
        EXPECT_EQ(protocol->record().romBytes, kDataSize);
        EXPECT_EQ(host.activeTimerCount(), 0U);
        expectNothingHeld();
        startOver();
    }
}

} // namespace
} // namespace tov

#include "UpdateFixture.h"

#include <array>
#include <set>

namespace tov {
namespace {

class StageLifetimeTest : public UpdateFixture {
protected:
    // Settings of a printer whose bulk-out pipe takes the kDataSize bytes in 20 s.
    static FirmwareUpdateSettings pacedSettings() {
        FirmwareUpdateSettings settings = updateSettings();
        settings.bytesPerSecond = kDataSize / 20.0;
        return settings;
    }

    // Clock time 2 s into the pause after sending, once the transfer is complete.
    std::optional<double> pauseWatch;
};

// The program neither ends nor lets the update be cancelled while this holds.
TEST_F(StageLifetimeTest, ThePrinterCountsAsBeingChangedFromStartToTheEndWithoutAGap) {
    writeRom("fw.dat");
    attachUpdatingPrinter(pacedSettings());
    passStepOne();
    EXPECT_FALSE(isChangingPrinter(update->state()));
    std::set<ProgressState> running;
    runUpdate([&] {
        const ProgressState state = update->state();
        if (!seen->outcome) {
            SCOPED_TRACE(progressStateText(state));
            EXPECT_TRUE(isChangingPrinter(state)) << "at " << clock.now() << " s";
            running.insert(state);
        }
    });

    EXPECT_EQ(running, (std::set<ProgressState>{ProgressState::Preparation, ProgressState::RomSending,
                                                ProgressState::RomWriting}));
    EXPECT_EQ(endStatus(), Status::Success);
    EXPECT_FALSE(isChangingPrinter(update->state()));
}

// An update destroyed while a stage runs (the program itself never lets that happen) stops the
// stage and joins it: nothing hangs, the printer is let go, and nothing of the update runs
// afterwards. Each row destroys it at a moment of the clock, while its worker waits.
TEST_F(StageLifetimeTest, DestroyingTheUpdateInTheMiddleOfAStageStopsItAndLetsThePrinterGo) {
    const auto movedSince = [this](const std::vector<BarValue>& bar) {
        return !bar.empty() && clock.now() > bar.back().seconds;
    };
    const struct {
        const char* what;
        FirmwareUpdateSettings settings;
        std::optional<std::string> status;
        std::function<bool()> goneWhen;
        ProgressState state;
    } rows[] = {
        {"in the busy wait", updateSettings(), "30", [this] { return protocol->deviceIdReads().size() >= 5; },
         ProgressState::Preparation},
        {"in the flush-mode check",
         [] {
             FirmwareUpdateSettings settings = updateSettings();
             settings.shiftReturn = ShiftReturn::Never;
             return settings;
         }(),
         std::nullopt, [this] { return !protocol->record().commandNames().empty(); }, ProgressState::Preparation},
        // The printer's pipe is slow: the worker is inside the second block's transfer, which a
        // stop does not cut short.
        {"while sending", pacedSettings(), std::nullopt, [this, movedSince] { return movedSince(seen->sendBar); },
         ProgressState::RomSending},
        {"in the pause after sending", updateSettings(), std::nullopt,
         [this] { return pauseWatch && clock.now() >= *pauseWatch; }, ProgressState::RomSending},
        {"while the printer writes", updateSettings(), std::nullopt,
         [this, movedSince] { return movedSince(seen->writeBar); }, ProgressState::RomWriting},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        writeRom("fw.dat");
        attachUpdatingPrinter(row.settings);
        protocol->showStatus(row.status);
        passStepOne();
        update->start(plan);
        pauseWatch.reset();
        // Looks at every moment of the clock too, not only after the update's tasks; wakes the UI
        // thread 2 s into the pause after sending.
        ASSERT_TRUE(host.runUntil(row.goneWhen, [this] {
            if (!pauseWatch && !seen->sendBar.empty() && seen->sendBar.back().value == 100.0) {
                pauseWatch = seen->sendBar.back().seconds + 2.0;
                host.runAfter(2.0, [] {});
            }
        }));
        EXPECT_FALSE(seen->outcome) << "the update ended before it was destroyed";
        EXPECT_EQ(update->state(), row.state);

        const std::vector<ProgressState> statesBefore = seen->stateSequence();
        const std::array<std::size_t, 4> shownBefore{seen->sendBar.size(), seen->writeBar.size(), seen->blinks.size(),
                                                     seen->printersRead.size()};
        const std::size_t readsBefore = protocol->deviceIdReads().size();
        const std::uint64_t bytesBefore = printer->bulkOutByteCount();
        update.reset();
        expectNothingHeld();
        EXPECT_EQ(protocol->deviceIdReads().size(), readsBefore) << "the printer was asked after the stop";
        EXPECT_EQ(printer->bulkOutByteCount(), bytesBefore) << "data went to the printer after the stop";
        // Long past every wait of the update: what it left for the UI thread does nothing.
        clock.sleepFor(60.0);
        host.serveDue();
        EXPECT_FALSE(clock.isStuck());
        EXPECT_EQ(host.activeTimerCount(), 0U);
        EXPECT_EQ(seen->stateSequence(), statesBefore);
        EXPECT_EQ((std::array<std::size_t, 4>{seen->sendBar.size(), seen->writeBar.size(), seen->blinks.size(),
                                              seen->printersRead.size()}),
                  shownBefore)
            << "bars, blinks or printer reads shown after the update went";
        EXPECT_FALSE(seen->outcome);
        expectNothingHeld();
        startOver();
    }
}

} // namespace
} // namespace tov

/*
 * Runs whole updates against a simulated printer through StageFixture and records what step 2
 * shows while the printer writes. It checks how the write bar follows the ROM's flush time up to a
 * cap of 90, and how it runs up to 100 in steps of 2 once the printer is done. It also checks the
 * blinking message and its timer, and how a failure during writing ends the program.
 */
#include "StageFixture.h"
#include "app/Localization.h"
#include "rom/RomFile.h"
#include "update/Step2Progress.h"
#include "update/UpgradeS2ViewController.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace tov {
namespace {

using namespace Step2Progress;

// The write bar's values while the printer writes, and the finishing run to 100.
struct WriteBarParts {
    // Bar values while the printer is still writing.
    std::vector<double> waiting;
    // The run from the last waiting value up to 100.
    std::vector<double> finishing;
};

// The finishing run is the final 100 and the steps of exactly 2 before it.
WriteBarParts splitWriteBar(const std::vector<BarValue>& values) {
    WriteBarParts parts;
    // Walks back from the last value while the two values before the current start differ by 2.
    // For 30, 50, 90, 92, 94, 96, 98, 100, start stops at 3, giving waiting 30, 50, 90. The final
    // step to 100 is never checked, so it may be shorter than 2. Empty input leaves both parts
    // empty.
    std::size_t start = values.empty() ? 0 : values.size() - 1;
    while (start >= 2 && std::fabs(values[start - 1].value - values[start - 2].value - 2.0) < 1e-4) {
        --start;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        (i < start ? parts.waiting : parts.finishing).push_back(values[i].value);
    }
    return parts;
}

class FlashWaitTest : public StageFixture {};

TEST_F(FlashWaitTest, TheBarFollowsTheFlushTimeUpTo90AndRunsUpTo100WhenThePrinterIsDone) {
    writeRom("fw.dat", kProductID, kRomVersion, kDataSize, 20);
    FirmwareUpdateSettings settings = updateSettings();
    // The printer writes for 40 s, twice the 20 s flush time, so the bar must reach its cap and
    // wait there.
    settings.writeSeconds = 40.0;
    attachUpdatingPrinter(settings);
    passStepOne();
    runUpdate();

    EXPECT_EQ(handedOverStatus(), Status::Success);
    const WriteBarParts parts = splitWriteBar(seen.writeBar);
    ASSERT_FALSE(parts.waiting.empty());
    EXPECT_TRUE(std::ranges::is_sorted(parts.waiting));
    EXPECT_EQ(parts.waiting.back(), 90.0) << "20 s of flush time passed long before the printer finished";
    EXPECT_LE(*std::ranges::max_element(parts.waiting), 90.0);
    EXPECT_EQ(parts.finishing, (std::vector<double>{92.0, 94.0, 96.0, 98.0, 100.0}));
    // Each value is the share of the 20 s flush time that had passed since the wait began.
    const std::optional<double> writing = seen.timeOf(RomWriting);
    ASSERT_TRUE(writing);
    const double waitBegan = *writing;
    for (const BarValue& value : seen.writeBar) {
        // Only values up to the cap are checked. No value may be ahead of the elapsed share of 20
        // s: 10 s in allows at most 50. The 1e-3 allows for rounding.
        if (value.value <= 90.0) {
            EXPECT_LE(value.value, (value.seconds - waitBegan) / 20.0 * 100.0 + 1e-3);
        }
    }
    // The end is reported a second after the bar reached 100.
    const auto success = seen.timeOf(RomSuccess);
    ASSERT_TRUE(success);
    // The success report comes at least one second after the bar's last value.
    EXPECT_GE(*success - seen.writeBar.back().seconds, 1.0);
}

TEST_F(FlashWaitTest, AnEarlyFinishRunsTheBarUpFromWhereItStoodInStepsOfTwo) {
    writeRom("fw.dat", kProductID, kRomVersion, kDataSize, 1000);
    FirmwareUpdateSettings settings = updateSettings();
    // A 6 s write against a 1000 s flush time ends while the bar is still far below 90.
    settings.writeSeconds = 6.0;
    attachUpdatingPrinter(settings);
    passStepOne();
    runUpdate();

    EXPECT_EQ(handedOverStatus(), Status::Success);
    const WriteBarParts parts = splitWriteBar(seen.writeBar);
    ASSERT_FALSE(parts.waiting.empty());
    const double from = parts.waiting.back();
    EXPECT_LT(from, 90.0) << "the printer finished long before the 1000 s flush time was up";
    // For example, from 0.6 the count is (99.4 × 0.5) truncated, which is 49: 2.6, 4.6, …, 96.6,
    // then 100 as the last value.
    const auto steps = static_cast<std::size_t>((100.0 - from) * 0.5);
    ASSERT_EQ(parts.finishing.size(), steps);
    for (std::size_t step = 0; step + 1 < steps; ++step) {
        EXPECT_NEAR(parts.finishing[step], from + 2.0 * static_cast<double>(step + 1), 1e-4);
    }
    EXPECT_EQ(parts.finishing.back(), 100.0);
}

TEST_F(FlashWaitTest, WithoutAFlushTimeTheBarStandsAtTheCap) {
    writeRom("fw.dat");
    attachUpdatingPrinter();
    passStepOne();
    // Set after step one, so the write phase sees a zero flush time and its only waiting value is
    // the cap.
    app->tovRomModel()->setFlushTime(0);
    runUpdate();

    EXPECT_EQ(handedOverStatus(), Status::Success);
    ASSERT_FALSE(seen.writeBar.empty());
    EXPECT_EQ(seen.writeBar.front().value, 90.0);
    EXPECT_EQ(splitWriteBar(seen.writeBar).waiting, std::vector<double>{90.0});
}

TEST_F(FlashWaitTest, TheMessageBlinksWhileThePrinterWritesAndStopsAfterwards) {
    writeRom("fw.dat");
    attachUpdatingPrinter();
    passStepOne();
    struct Tick {
        QString text;
        long countBefore;
    };
    std::vector<Tick> ticks;
    std::optional<QString> messageWhenWritingBegan;
    long count = 0;
    QObject::connect(&page(), &UpgradeS2ViewController::progressOfStep2Changed, &page(), [&] {
        // Ignores every progress change except the one that starts writing.
        if (state() != RomWriting) {
            return;
        }
        messageWhenWritingBegan = page().tovMessageField()->text();
        // Once the page has started its timer: after its own handler, which was connected first.
        QMetaObject::invokeMethod(
            &page(),
            [&] {
                // The count when the timer starts is the count before its first tick.
                count = page().tovAnimationCount();
                QObject::connect(page().tovWritingTimer(), &QTimer::timeout, &page(), [&] {
                    // Records the text and the count before this tick, then reads the count again
                    // for the next tick.
                    ticks.push_back({page().tovMessageField()->text(), count});
                    count = page().tovAnimationCount();
                });
            },
            Qt::QueuedConnection);
    });
    runUpdate();

    EXPECT_EQ(handedOverStatus(), Status::Success);
    EXPECT_EQ(messageWhenWritingBegan, localized("Step2_Text_003"));
    ASSERT_GE(ticks.size(), 4U) << "30 s of writing";
    for (const Tick& tick : ticks) {
        // The message is shown on ticks after an even count and blank after an odd one.
        EXPECT_EQ(tick.text, tick.countBefore % 2 == 0 ? localized("Step2_Text_004") : QString());
    }
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        // The animation count goes up by one per tick and wraps after 9.
        EXPECT_EQ(ticks[i].countBefore, (ticks[i - 1].countBefore + 1) % 10);
    }
    EXPECT_EQ(page().tovWritingTimer(), nullptr);
}

TEST_F(FlashWaitTest, FailuresWhileWritingEndTheProgram) {
    const struct {
        const char* what;
        // Each row ends writing badly: the printer reports one of two failed outcomes, or, 5 s
        // into writing, its status times out or it is unplugged.
        WriteOutcome outcome;
        std::optional<ProtocolFault> fault;
    } rows[] = {
        {"writing failed, ROM mode 5", WriteOutcome::Failed5, std::nullopt},
        {"writing failed, ROM mode 6", WriteOutcome::Failed6, std::nullopt},
        {"status unreadable", WriteOutcome::Finished,
         DeviceIdFault{.from = FaultTrigger::after(PrinterState::Writing, 5.0),
                       .status = SimStatus::Timeout}},
        {"unplugged", WriteOutcome::Finished,
         UnplugFault{.at = FaultTrigger::after(PrinterState::Writing, 5.0)}},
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

        EXPECT_EQ(handedOverStatus(), Status::WriteStatusFailed);
        EXPECT_EQ(state(), RomWritingInterruption);
        // The whole ROM was sent before the failure, so the failure comes from the write wait and
        // not from the transfer.
        EXPECT_EQ(protocol->record().romBytes, kDataSize);
        EXPECT_EQ(page().tovWritingTimer(), nullptr);
        EXPECT_FALSE(window().tovNextButton()->isEnabled());
        expectNothingHeld();
        expectAlert("Error_009");
        pressAlertDefault();
        EXPECT_EQ(terminations->count(), 1);

        // Tears down and detaches the printer, and clears what was seen, so the next row starts
        // from a fresh stage.
        TearDown();
        bus.detach(printer);
        seen = {};
    }
}

} // namespace
} // namespace tov

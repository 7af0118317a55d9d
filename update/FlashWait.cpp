/*
 * Waits on the worker until the printer has written the ROM data into its flash memory. Each pass
 * sleeps briefly and moves the bar by the time elapsed against the file's flush time. Every few
 * seconds it also reads the device ID and checks the ROM mode for a finished or failed write. Also
 * works out the values the UI shows when the bar is run up to 100.
 */
#include "update/FlashWait.h"

#include "link/Clock.h"
#include "link/RomMode.h"
#include "text/Log.h"
#include "update/UpdateJob.h"
#include "update/UpdateWaits.h"

#include <algorithm>

namespace tov {

namespace {

// Each pass of the wait moves the bar.
constexpr double kPassSeconds = 0.1;
// The bar stops here until the printer says it has finished.
constexpr double kWaitingBarCap = 90.0;
// Together these give half a step per percent left, at 2 percent each, so the steps cover exactly
// what is left.
constexpr double kFinishStepsPerPercent = 0.5;
constexpr double kFinishStepPercent = 2.0;

} // namespace

Status waitForFlashWrite(UpdateJob& job, const Clock& clock, std::stop_token stop,
                         const ShowProgress& showProgress, const std::function<bool()>& finishBar) {
    const double flushTime = job.rom->flushTime();
    const double start = clock.now();
    double lastPoll = start;
    logInfo(LogArea::Update,
            "writing started: the printer writes the ROM data into its flash memory (flush time ",
            secondsText(flushTime), ")");
    while (!stop.stop_requested()) {
        // elapsed is read before the sleep, so the bar lags by one pass. With a flush time of 60 s
        // the bar shows 50 at 30 s and stays at 90 from 54 s on.
        const double elapsed = clock.now() - start;
        clock.sleepFor(kPassSeconds, stop);
        // An accepted ROM data file has a flush time; without one the bar stands at the cap.
        const double percent =
            flushTime > 0.0 ? std::min(kWaitingBarCap, elapsed / flushTime * 100.0) : kWaitingBarCap;
        // False from the UI side means the update is stopping; the loop ends and the wait fails as
        // stopped.
        if (!showProgress(static_cast<float>(percent))) {
            break;
        }
        const double now = clock.now();
        // Polls at most once per kStatusPollSeconds; lastPoll moves only after a poll that found
        // neither end.
        if (now - lastPoll <= kStatusPollSeconds) {
            continue;
        }
        // A single failed read ends the wait; there is no retry.
        if (!isSuccess(job.link.readDeviceId(job.printer))) {
            return job.fail(Status::WriteStatusFailed, "reading the printer's status while it writes, " +
                                                           secondsText(now - start) +
                                                           " after writing started");
        }
        logDebug(LogArea::Update, "status poll while writing: ", printerStatusText(job.printer));
        const RomMode romMode = romModeOf(job.printer);
        if (romMode == RomMode::WritingFinished) {
            logInfo(LogArea::Update, "writing finished after ", secondsText(now - start), ": ",
                    printerStatusText(job.printer));
            if (!finishBar()) {
                break;
            }
            // Success is returned even if a stop cuts this pause short.
            clock.sleepFor(kPauseAfterFinishSeconds, stop);
            return Status::Success;
        }
        // Any other mode keeps the wait going.
        if (romMode == RomMode::FlushFailed || romMode == RomMode::FlushError) {
            return job.fail(Status::WriteStatusFailed,
                            "writing the ROM data into flash memory: the printer reported "
                            "a failure " +
                                secondsText(now - start) + " after writing started, " +
                                printerStatusText(job.printer));
        }
        lastPoll = now;
    }
    // Given up because the update is going away: nobody hears of it.
    return job.fail(Status::WriteStatusFailed, "waiting while the printer writes: stopped");
}

std::vector<float> finishingSteps(double barValue) {
    std::vector<float> steps;
    // From 45.3, 54.7 left gives 27 steps: 47.3 up to 97.3, then 100 instead of 99.3. From 99 the
    // count truncates to 0, and above 100 it is negative, so there are no steps.
    const auto count = static_cast<int>((100.0 - barValue) * kFinishStepsPerPercent);
    double value = barValue;
    for (int step = 1; step <= count; ++step) {
        value += kFinishStepPercent;
        steps.push_back(static_cast<float>(step == count ? 100.0 : value));
    }
    return steps;
}

} // namespace tov

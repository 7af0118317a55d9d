// The last stage of an update: the flush thread moves the write bar against the flush time and
// polls the printer until it reports that writing has finished or failed.
#include "app/Localization.h"
#include "app/MainThread.h"
#include "app/MainWindowController.h"
#include "app/ProgressIndicator.h"
#include "link/Clock.h"
#include "link/DeviceId.h"
#include "link/PrinterLink.h"
#include "link/RomMode.h"
#include "rom/RomFile.h"
#include "update/Step2Progress.h"
#include "update/UpdateInformation.h"
#include "update/UpgradeS2ViewController.h"

#include <QLabel>
#include <algorithm>

namespace tov {

namespace {

// Each pass of the wait moves the bar.
constexpr double kPassSeconds = 0.1;
// The bar stops here until the printer says it has finished.
constexpr double kWaitingBarCap = 90.0;
// A poll is made only when more than this has passed since the last one.
constexpr double kStatusPollSeconds = 4.0;
constexpr double kPauseAfterFinishSeconds = 1.0;
// The finishing run: half as many steps as percent are left, 2 percent each.
constexpr double kFinishStepsPerPercent = 0.5;
constexpr double kFinishStepPercent = 2.0;
constexpr double kFinishStepSeconds = 0.02;
// The blinking message: shown on even ticks, blank on odd ones; the count wraps at 10.
constexpr long kAnimationCountWrap = 10;

} // namespace

void UpgradeS2ViewController::tov_flushRomDataWithInformation(const Information& information) {
    information->setErrStat(tov_flushRomData(*information));
    setTovPrevDate(std::nullopt);
    if (!stageThread_.stopRequested()) {
        postToMainThread(*this, [this, information] { tov_endFlushRomDataWithInformation(information); });
    }
}

Status UpgradeS2ViewController::tov_flushRomData(const UpdateInformation& information) {
    PrinterLink& link = *information.sendReadUSB();
    DeviceId& device = *information.deviceObject();
    const double flushTime = information.romObject()->flushTime();
    const double start = clock_.now();
    setTovPrevDate(start);
    // No time limit: the printer says when it is done.
    while (!stageThread_.stopRequested()) {
        const double elapsed = clock_.now() - start;
        clock_.sleepFor(kPassSeconds);
        // An accepted ROM data file has a flush time; without one the bar stands at the cap.
        const double percent =
            flushTime > 0.0 ? std::min(kWaitingBarCap, elapsed / flushTime * 100.0) : kWaitingBarCap;
        const auto percentage = static_cast<float>(percent);
        if (!stageThread_.runOnMainThreadAndWait(
                *this, [this, percentage] { tov_updateWriteIndicatorWithSendPercentage(percentage); })) {
            break;
        }
        const double now = clock_.now();
        if (!tovPrevDate_ || now - *tovPrevDate_ <= kStatusPollSeconds) {
            continue;
        }
        if (!isSuccess(link.readDeviceId(device))) {
            return Status::WriteStatusFailed;
        }
        const RomMode romMode = romModeOf(device);
        if (romMode == RomMode::WritingFinished) {
            if (!stageThread_.runOnMainThreadAndWait(*this, [this] { tov_finishUpdateWriteIndicator(); })) {
                break;
            }
            clock_.sleepFor(kPauseAfterFinishSeconds);
            return Status::Success;
        }
        if (romMode == RomMode::FlushFailed || romMode == RomMode::FlushError) {
            return Status::WriteStatusFailed;
        }
        setTovPrevDate(now);
    }
    // Given up because the page is going: nobody hears of it.
    return Status::WriteStatusFailed;
}

void UpgradeS2ViewController::tov_updateWriteIndicatorWithSendPercentage(std::optional<float> percentage) {
    if (percentage) {
        tovWriteIndicator()->setDoubleValue(static_cast<double>(*percentage));
    }
}

void UpgradeS2ViewController::tov_finishUpdateWriteIndicator() {
    double value = tovWriteIndicator()->doubleValue();
    const auto steps = static_cast<int>((100.0 - value) * kFinishStepsPerPercent);
    for (int step = 1; step <= steps; ++step) {
        value += kFinishStepPercent;
        tov_updateWriteIndicatorWithSendPercentage(static_cast<float>(step == steps ? 100.0 : value));
        // The main thread waits here, so each step is drawn at once.
        tovWriteIndicator()->repaint();
        clock_.sleepFor(kFinishStepSeconds);
    }
}

void UpgradeS2ViewController::tov_writingMessageAnimation() {
    tovMessageField()->setText(tovAnimationCount_ % 2 != 0 ? QString() : localized("Step2_Text_004"));
    if (++tovAnimationCount_ >= kAnimationCountWrap) {
        tovAnimationCount_ = 0;
    }
}

void UpgradeS2ViewController::tov_endFlushRomDataWithInformation(const Information& information) {
    const Information held = information;
    const bool success = held->errStat() == Status::Success;
    if (tovWritingTimer_ != nullptr) {
        tovWritingTimer_->stop();
        setTovWritingTimer(nullptr);
    }
    PrinterLink& link = *held->sendReadUSB();
    if (link.isOpen()) {
        link.close();
    }
    setTovProgressOfStep2(success ? Step2Progress::RomSuccess : Step2Progress::RomWritingInterruption);
    tov_endUpdateWithInformation(held);
}

} // namespace tov

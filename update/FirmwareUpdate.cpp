/*
 * Runs one firmware update as a chain of steps. runStage puts a stage (shift, send, waitForWrite)
 * on the worker and stores its status in job_. It then posts the matching hand-off to the UI
 * thread, which checks job_->status and either starts the next stage or calls finish. job_ carries
 * everything between stages: the link, the printer read, the product IDs and the timings. state_,
 * the blink timer, the blink count and the write bar belong to the UI thread, and worker stages
 * reach the observer only through showOnUiThread, which waits for the UI thread. Between sending
 * and writing, a UI-thread timer holds the pause instead of the worker.
 */
#include "update/FirmwareUpdate.h"

#include "link/Clock.h"
#include "text/Hex.h"
#include "text/Log.h"
#include "update/FlashWait.h"
#include "update/ModeShift.h"
#include "update/RomSending.h"
#include "update/UpdateWaits.h"

namespace tov {

namespace {

// The writing message shows for one interval and is blank for the next.
constexpr double kBlinkSeconds = 0.5;
// Even, so the parity keeps alternating across the wrap: count 9 blanks the message, then count 0
// shows it again.
constexpr int kBlinkCountWrap = 10;

} // namespace

FirmwareUpdate::FirmwareUpdate(UpdateHost& host, UpdateObserver& observer, UsbBackend& usb, const Clock& clock)
    : host_(host), observer_(observer), usb_(usb), clock_(clock), worker_(clock) {
}

FirmwareUpdate::~FirmwareUpdate() = default;

void FirmwareUpdate::start(const UpdatePlan& plan) {
    // A final state other than Default makes every later call a no-op. A shift failure finishes in
    // Default, so start may be called again after one.
    if (state_ != ProgressState::Default) {
        return;
    }
    // No job_ exists on this path, so the outcome is reported here directly instead of through
    // finish, which reads job_.
    if (plan.rom == nullptr || !plan.printer) {
        const std::string operation = plan.rom == nullptr ? "starting the update: no ROM data file"
                                                          : "starting the update: no printer checked";
        logWarning(LogArea::Update, operation, ": ", statusText(Status::RomDataUnfit));
        setState(ProgressState::Default);
        // No ROM mode met, no XML command sent and no record, since the printer was never touched.
        observer_.updateEnded(
            UpdateOutcome{Status::RomDataUnfit, std::nullopt, false, operation, std::nullopt});
        return;
    }
    job_ = std::make_unique<UpdateJob>(usb_, clock_, plan.rom, plan.printer->deviceId, plan.mode);
    logInfo(LogArea::Update, "update started: printer ", job_->printer.model().value_or("(no model)"),
            ", firmware ", job_->versionBefore.value_or("?"), "; ROM data file ", job_->romFileName(),
            ", version ", plan.rom->version().value_or("?"), ", product ID ",
            hexNumber(plan.rom->productId(), 4), ", ", plan.rom->dataSize(), " bytes of ROM data");
    setState(ProgressState::Preparation);
    runStage(&FirmwareUpdate::shift, &FirmwareUpdate::endShift);
}

void FirmwareUpdate::setState(ProgressState state) {
    state_ = state;
    observer_.progressStateChanged(state);
}

// The status is written on the worker, and the hand-off reads it on the UI thread only after the
// post. Once a stop is requested nothing is posted, so no hand-off follows a stage that was
// stopped.
void FirmwareUpdate::runStage(Stage stage, Handoff handoff) {
    worker_.start([this, stage, handoff](std::stop_token stop) {
        job_->status = (this->*stage)(stop);
        if (!stop.stop_requested()) {
            host_.post(guarded([this, handoff] { (this->*handoff)(); }));
        }
    });
}

// alive_ is held only by this object, so once it is destroyed the lock fails and the task is
// dropped without touching any member.
std::function<void()> FirmwareUpdate::guarded(std::function<void()> task) const {
    return [alive = std::weak_ptr(alive_), task = std::move(task)] {
        if (alive.lock()) {
            task();
        }
    };
}

bool FirmwareUpdate::showOnUiThread(std::function<void()> show, std::stop_token stop) const {
    // Unguarded: the stop that comes before this update goes takes back a task not yet run.
    return host_.runAndWait(std::move(show), stop);
}

// --- Mode shift.

Status FirmwareUpdate::shift(std::stop_token stop) {
    // Done before begin is read, so the digest's time is not counted in stageSeconds.shift.
    job_->digestRomData();
    const double begin = clock_.now();
    const Status status = shiftIntoFlushMode(*job_, clock_, stop);
    job_->stageSeconds.shift = clock_.now() - begin;
    return status;
}

void FirmwareUpdate::endShift() {
    observer_.printerRead(job_->printer);
    if (!isSuccess(job_->status)) {
        // Default, unlike the other final states, lets start run again.
        finish(ProgressState::Default);
        return;
    }
    const std::uint32_t productId = transferProductId(*job_);
    if (const Status opened = job_->link.open(productId); !isSuccess(opened)) {
        job_->status = job_->fail(opened, "opening the printer for the transfer under product ID " +
                                              hexNumber(productId, 4));
        // An open failure goes through endWriting, which resets a blink timer never set on this
        // path and, since the status now fails, finishes in RomWritingInterruption.
        endWriting();
        return;
    }
    // Recorded only once the transfer link is open.
    job_->productId = productId;
    setState(ProgressState::RomSending);
    runStage(&FirmwareUpdate::send, &FirmwareUpdate::endSending);
}

// --- ROM data sending.

Status FirmwareUpdate::send(std::stop_token stop) {
    const double begin = clock_.now();
    // percent is copied into the UI task, so the worker's later values do not change what is
    // shown; the callback's bool goes back to sendRomData.
    const Status status = sendRomData(*job_, clock_, stop, [this, stop](float percent) {
        return showOnUiThread([this, percent] { observer_.sendBarMoved(percent); }, stop);
    });
    job_->stageSeconds.sending = clock_.now() - begin;
    return status;
}

void FirmwareUpdate::endSending() {
    observer_.printerRead(job_->printer);
    if (!isSuccess(job_->status)) {
        finish(ProgressState::RomSendingInterruption);
        return;
    }
    // The state stays at sending during the pause; the UI thread goes on serving meanwhile.
    logDebug(LogArea::Update, "pause of ", secondsText(kPauseAfterSendingSeconds), " before the write wait");
    // Guarded, so a pause that outlives this update starts nothing.
    host_.runAfter(kPauseAfterSendingSeconds, guarded([this] { startWriting(); }));
}

// --- Flash write wait.

void FirmwareUpdate::startWriting() {
    // The timer is held in blinkTimer_ until endWriting resets it.
    blinkTimer_ = host_.repeatEvery(kBlinkSeconds, [this] { blink(); });
    setState(ProgressState::RomWriting);
    runStage(&FirmwareUpdate::waitForWrite, &FirmwareUpdate::endWriting);
}

Status FirmwareUpdate::waitForWrite(std::stop_token stop) {
    const double begin = clock_.now();
    const Status status = waitForFlashWrite(
        *job_, clock_, stop,
        [this, stop](float percent) {
            // drawNow is false during the wait; only the finishing steps ask for an immediate
            // draw.
            return showOnUiThread([this, percent] { moveWriteBar(percent, false); }, stop);
        },
        [this, stop] { return showOnUiThread([this] { runFinishingSteps(); }, stop); });
    job_->stageSeconds.writing = clock_.now() - begin;
    return status;
}

void FirmwareUpdate::moveWriteBar(float percent, bool drawNow) {
    writeBar_ = percent;
    observer_.writeBarMoved(percent, drawNow);
}

void FirmwareUpdate::runFinishingSteps() {
    // The UI thread sleeps between the steps, so that each is seen.
    for (const float step : finishingSteps(writeBar_)) {
        moveWriteBar(step, true);
        clock_.sleepFor(kFinishingStepSeconds);
    }
}

void FirmwareUpdate::blink() {
    // Count 0 shows the message and 1 blanks it, so at 0.5 s per call it is visible half of every
    // second.
    observer_.writingMessageBlinked(blinkCount_ % 2 == 0);
    blinkCount_ = (blinkCount_ + 1) % kBlinkCountWrap;
}

void FirmwareUpdate::endWriting() {
    observer_.printerRead(job_->printer);
    blinkTimer_.reset();
    finish(isSuccess(job_->status) ? ProgressState::RomSuccess : ProgressState::RomWritingInterruption);
}

void FirmwareUpdate::finish(ProgressState finalState) {
    // The observer hears the final state before updateEnded reports the outcome.
    job_->link.close();
    setState(finalState);
    const UpdateOutcome outcome{job_->status, job_->romModeAtShift, job_->sentXmlCommand,
                                job_->failedOperation, job_->record(finalState)};
    logInfo(LogArea::Update, "update ended: ", progressStateText(finalState), ", ", statusText(job_->status),
            ", after ", secondsText(clock_.now() - job_->startedOnClock));
    observer_.updateEnded(outcome);
}

} // namespace tov

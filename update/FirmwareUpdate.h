#pragma once

#include "link/UsbBackend.h"
#include "update/ProgressState.h"
#include "update/StageWorker.h"
#include "update/UpdateHost.h"
#include "update/UpdateJob.h"
#include "update/UpdateObserver.h"
#include "update/UpdatePlan.h"

#include <functional>
#include <memory>
#include <stop_token>

namespace tov {

class Clock;

// The update of the printer's firmware as an operation: Start switches the printer into its
// update mode, sends it the ROM data and waits while it writes them, in three stages on a worker
// thread of their own, one at a time, with the hand-offs on the UI thread in between. It tells
// its observer everything on the UI thread: every bar update waits for the UI thread, every end
// of a stage is posted without waiting. Created, used and destroyed on the UI thread; an update
// still running when it is destroyed is stopped and its worker joined first.
class FirmwareUpdate {
public:
    FirmwareUpdate(UpdateHost& host, UpdateObserver& observer, UsbBackend& usb, const Clock& clock);
    FirmwareUpdate(const FirmwareUpdate&) = delete;
    FirmwareUpdate& operator=(const FirmwareUpdate&) = delete;
    ~FirmwareUpdate();

    [[nodiscard]] ProgressState state() const { return state_; }

    // Starts an update of the plan's printer with its ROM data file; only from the Default state,
    // and otherwise nothing happens. Without a file or a printer it ends at once with
    // RomDataUnfit, before anything is touched.
    void start(const UpdatePlan& plan);

private:
    using Stage = Status (FirmwareUpdate::*)(std::stop_token);
    using Handoff = void (FirmwareUpdate::*)();

    void setState(ProgressState state);
    // Runs the stage on the worker and posts the hand-off to the UI thread when it is done.
    void runStage(Stage stage, Handoff handoff);
    // A task for the UI thread that does nothing once this update is gone.
    [[nodiscard]] std::function<void()> guarded(std::function<void()> task) const;

    // Stages, on the worker.
    [[nodiscard]] Status shift(std::stop_token stop);
    [[nodiscard]] Status send(std::stop_token stop);
    [[nodiscard]] Status waitForWrite(std::stop_token stop);
    [[nodiscard]] bool showOnUiThread(std::function<void()> show, std::stop_token stop) const;

    // Hand-offs, on the UI thread.
    void endShift();
    void endSending();
    void startWriting();
    void endWriting();
    void finish(ProgressState finalState);
    void blink();
    void moveWriteBar(float percent, bool drawNow);
    void runFinishingSteps();

    UpdateHost& host_;
    UpdateObserver& observer_;
    UsbBackend& usb_;
    const Clock& clock_;
    ProgressState state_ = ProgressState::Default;
    std::unique_ptr<UpdateJob> job_;
    std::unique_ptr<RepeatingTimer> blinkTimer_;
    // Counts the blinks, 0 to 9: the message shows on even counts.
    int blinkCount_ = 0;
    // The write bar's value as last shown; the finishing run starts there.
    float writeBar_ = 0.0F;
    // Tasks handed to the UI thread hold a weak reference, so that they do nothing once this
    // update is gone.
    std::shared_ptr<const FirmwareUpdate*> alive_ = std::make_shared<const FirmwareUpdate*>(this);
    // Last, so that a running stage is stopped and joined before anything above goes.
    StageWorker worker_;
};

} // namespace tov

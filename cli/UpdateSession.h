#pragma once

#include "cli/TimeLeft.h"
#include "cli/UpdateReport.h"
#include "qtcore/QtUpdateHost.h"
#include "qtcore/SleepInhibitor.h"
#include "update/FirmwareUpdate.h"
#include "update/UpdateObserver.h"
#include "update/UpdatePlan.h"

#include <QEventLoop>
#include <optional>

namespace tov {

class Clock;
class QuitSignals;

// How an update session ended: the update's end, or a request to end the program that was
// granted because the printer was not being changed.
struct SessionEnd {
    std::optional<UpdateOutcome> outcome;
    ProgressState finalState = ProgressState::Default;
    std::optional<int> grantedSignal;
};

// One update from Start to its end on Qt's event loop, as the window's update page runs it, told
// to a report. While the printer is being changed it keeps the computer awake with the login
// manager's lock and refuses requests to end the program, telling the report why and how long
// the update may still take. Main thread only.
class UpdateSession final : public UpdateObserver {
public:
    // The plan is the command's: the session starts the update from it and writes back the
    // printer's device ID as the update reads it.
    UpdateSession(UpdatePlan& plan, UsbBackend& usb, const Clock& clock, UpdateReport& report,
                  QuitSignals& quit, const QString& lockOwner);

    // Starts the update and serves the event loop until it has ended.
    [[nodiscard]] SessionEnd run();

    void progressStateChanged(ProgressState state) override;
    void sendBarMoved(float percent) override;
    void writeBarMoved(float percent, bool drawNow) override;
    void writingMessageBlinked(bool shown) override;
    void printerRead(const DeviceId& printer) override;
    void updateEnded(const UpdateOutcome& outcome) override;

private:
    void answerQuit(int signal);

    UpdatePlan& plan_;
    const Clock& clock_;
    UpdateReport& report_;
    QuitSignals& quit_;
    SleepInhibitor inhibitor_;
    QEventLoop loop_;
    UpdateStanding standing_;
    double stateBegan_ = 0.0;
    SessionEnd end_;
    QtUpdateHost host_;
    // Last, so that a running update stops before anything it tells goes.
    FirmwareUpdate update_;
};

} // namespace tov

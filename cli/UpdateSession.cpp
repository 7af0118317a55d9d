/*
 * Runs one update on a local event loop and serves as its observer. FirmwareUpdate calls the
 * progress methods, which keep standing_ current and pass each event on to the report; updateEnded
 * stores the outcome and leaves the loop. Quit requests arrive through QuitSignals while the loop
 * runs. answerQuit grants them only outside the printer-changing states and otherwise answers with
 * an estimate built from standing_. The sleep inhibitor is wanted exactly while the state changes
 * the printer.
 */
#include "cli/UpdateSession.h"

#include "cli/EnglishTexts.h"
#include "cli/QuitSignals.h"
#include "link/Clock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <cmath>

namespace tov {

namespace {

// What is being done to the printer, for the answer to a request to end the program.
std::string changeWords(const UpdateStanding& standing) {
    // Floored, so that 99.7 shows as 99 % and the text never says 100 % before the bar is full.
    const auto percent = std::to_string(static_cast<int>(std::floor(standing.percent)));
    switch (standing.state) {
    case ProgressState::Preparation:
        return "it is being switched into its update mode";
    case ProgressState::RomSending:
        return "the firmware is being sent to it, " + percent + " %";
    // Every state other than the two named ones is worded as writing.
    default:
        return "it is writing the new firmware, " + percent + " %";
    }
}

} // namespace

UpdateSession::UpdateSession(UpdatePlan& plan, UsbBackend& usb, const Clock& clock, UpdateReport& report,
                             QuitSignals& quit, const QString& lockOwner)
    : plan_(plan), clock_(clock), report_(report), quit_(quit),
      inhibitor_(QDBusConnection::systemBus(), lockOwner,
                 QString::fromStdString(englishText("InhibitReason"))),
      host_(clock), update_(host_, *this, usb, clock) {
    standing_.flushSeconds = plan_.rom != nullptr ? plan_.rom->flushTime() : 0.0;
}

SessionEnd UpdateSession::run() {
    // The connection is made before watching starts and cut before run returns, so answerQuit runs
    // only while this session serves the loop.
    const QMetaObject::Connection requests =
        QObject::connect(&quit_, &QuitSignals::requested, &loop_, [this](int signal) { answerQuit(signal); });
    quit_.watch();
    update_.start(plan_);
    // An update that could not start has ended already.
    if (!end_.outcome) {
        loop_.exec();
    }
    QObject::disconnect(requests);
    return end_;
}

void UpdateSession::answerQuit(int signal) {
    // Outside the printer-changing states a request is granted: the signal is stored and the loop
    // is left without an outcome, so run returns the signal.
    if (!isChangingPrinter(update_.state())) {
        end_.grantedSignal = signal;
        loop_.exit();
        return;
    }
    // The time in the state is measured only when an estimate is asked for; the callbacks keep the
    // rest of standing_ current.
    standing_.secondsInState = clock_.now() - stateBegan_;
    report_.refusedToEnd(QCoreApplication::applicationName().toStdString() + ": " + signalName(signal) +
                         " refused: the printer's firmware is being changed (" + changeWords(standing_) +
                         "), and a printer stopped now may not start again. The update may still take " +
                         timeLeftText(standing_) + "; the program ends by itself when it has ended.");
}

void UpdateSession::progressStateChanged(ProgressState state) {
    standing_.state = state;
    // Each new state starts its bar at 0, so a send percent never counts toward writing.
    standing_.percent = 0.0;
    stateBegan_ = clock_.now();
    inhibitor_.setWanted(isChangingPrinter(state));
    report_.stateChanged(state);
}

void UpdateSession::sendBarMoved(float percent) {
    standing_.percent = static_cast<double>(percent);
    report_.barMoved(ProgressBar::Sending, percent);
}

void UpdateSession::writeBarMoved(float percent, bool /*drawNow*/) {
    standing_.percent = static_cast<double>(percent);
    report_.barMoved(ProgressBar::Writing, percent);
}

void UpdateSession::writingMessageBlinked(bool shown) {
    report_.writingMessageBlinked(shown);
}

void UpdateSession::printerRead(const DeviceId& printer) {
    // Only a plan with a printer part takes the new device ID; otherwise the reading is dropped.
    if (plan_.printer) {
        plan_.printer->deviceId = printer;
    }
}

void UpdateSession::updateEnded(const UpdateOutcome& outcome) {
    end_.outcome = outcome;
    end_.finalState = update_.state();
    // Released here as well, in case the update ends in a state for which the lock was still
    // wanted.
    inhibitor_.setWanted(false);
    loop_.exit();
}

} // namespace tov

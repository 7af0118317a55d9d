#pragma once

#include "qtcore/SleepInhibitor.h"

#include <QDBusConnection>
#include <QObject>

namespace tov {

class WizardApp;

// While step 2 changes the printer, keeps the computer awake with the login manager's
// inhibitor lock and refuses the desktop's end of the session as the quit rule refuses a quit.
// Made after the application has opened its window, and let go before the application.
class PrinterChangeGuard final : public QObject {
    Q_OBJECT

public:
    // systemBus is where the login manager is asked; a bus that is not connected means no lock.
    PrinterChangeGuard(WizardApp& app, QDBusConnection systemBus,
                       int answerTimeoutMs = SleepInhibitor::kDefaultAnswerTimeoutMs);

    [[nodiscard]] const SleepInhibitor& sleepInhibitor() const { return inhibitor_; }

private:
    void followUpdateState();

    WizardApp& app_;
    SleepInhibitor inhibitor_;
};

} // namespace tov

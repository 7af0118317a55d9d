/*
 * Keeps the sleep inhibitor's wish in line with the update page, wanting the lock only while
 * isChangingPrinter holds for its state. The constructor answers the session's commit-data request
 * within the request itself. It also reads the state once, so a guard made during a change takes
 * the lock at once.
 */
#include "app/PrinterChangeGuard.h"

#include "app/Localization.h"
#include "app/SessionEnd.h"
#include "app/UpdatePage.h"
#include "app/WizardApp.h"
#include "app/WizardWindow.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace tov {

PrinterChangeGuard::PrinterChangeGuard(WizardApp& app, QDBusConnection systemBus, int answerTimeoutMs)
    : app_(app),
      inhibitor_(std::move(systemBus), app.applicationName(), localized("InhibitReason"), answerTimeoutMs) {
    connect(&app_.window()->updatePage(), &UpdatePage::stateChanged, this, &PrinterChangeGuard::followUpdateState);
    connect(
        qGuiApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager& manager) { answerSessionEnd(app_, manager); }, Qt::DirectConnection);
    followUpdateState();
}

void PrinterChangeGuard::followUpdateState() {
    inhibitor_.setWanted(isChangingPrinter(app_.window()->updatePage().state()));
}

} // namespace tov

/*
 * Drives the real wizard to time the sending stage. It clicks Next so the printer check runs,
 * clicks Start, then pumps events until the send bar reaches 100 or an alert appears. Time is
 * counted from the first move of the bar, and the share of data still to send from that moment is
 * returned with it.
 */
#include "StageRun.h"

#include "app/Beeper.h"
#include "app/PercentBar.h"
#include "app/UpdatePage.h"
#include "app/WizardApp.h"
#include "app/WizardWindow.h"
#include "link/Clock.h"
#include "update/SystemVersion.h"

#include <QCoreApplication>
#include <QPushButton>
#include <cstdio>

namespace tov {

std::optional<StageTime> runSendingStage(UsbBackend& usb, const Clock& clock,
                                         const std::filesystem::path& dataFolder) {
    SystemBeeper beeper;
    WizardApp app(WizardEnvironment{usb, clock, dataFolder, beeper, SystemVersion{6, 1, 0}});
    app.open();
    WizardWindow& window = *app.window();
    // The click runs goForward synchronously, so the step can be checked right away.
    window.nextButton()->click(); // the printer check
    if (window.step() != 2) {
        std::fprintf(stderr, "the printer check did not pass\n");
        return std::nullopt;
    }
    // Shown and painted, as a person sees the page before pressing Start.
    QCoreApplication::processEvents();
    // Looked at after every event, which the bar updates are.
    const PercentBar* bar = window.updatePage().sendBar();
    std::optional<double> firstBlockAt;
    double firstBlockShare = 0.0;
    window.nextButton()->click(); // Start
    // Any alert ends the loop, including a success alert that comes before the bar was seen at
    // 100.
    while (window.alerts().visibleAlert() == nullptr) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!firstBlockAt && bar->doubleValue() > 0.0) {
            firstBlockAt = clock.now();
            // The bar's percentage at its first move is the share already sent: a first reading of
            // 2.5 gives 0.025.
            firstBlockShare = bar->doubleValue() / 100.0;
        }
        if (bar->doubleValue() == 100.0) {
            // firstBlockAt is always set by now, because a bar at 100 is above 0 on the same pass.
            // With the 0.025 example, the share is 0.975.
            return StageTime{clock.now() - *firstBlockAt, 1.0 - firstBlockShare};
        }
    }
    std::fprintf(stderr, "the sending stage ended with the alert: %s\n",
                 qPrintable(window.alerts().visibleAlert()->text()));
    return std::nullopt;
}

} // namespace tov

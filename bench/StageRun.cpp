#include "StageRun.h"

#include "BenchPrinter.h"
#include "app/Beeper.h"
#include "app/PercentBar.h"
#include "app/UpdatePage.h"
#include "app/WizardApp.h"
#include "app/WizardWindow.h"
#include "link/Clock.h"
#include "sim/VirtualUsbBackend.h"
#include "update/SystemVersion.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>

namespace tov {

std::optional<double> runSendingStage(const std::filesystem::path& dataFolder, std::uint64_t romBytes) {
    const RealClock clock;
    VirtualUsbBus bus(clock);
    attachFlushModePrinter(bus, romBytes);
    VirtualUsbBackend usb(bus);
    SystemBeeper beeper;
    WizardApp app(WizardEnvironment{usb, clock, dataFolder, beeper, SystemVersion{6, 1, 0}});
    app.open();
    WizardWindow& window = *app.window();
    window.nextButton()->click(); // the printer check
    if (window.step() != 2) {
        return std::nullopt;
    }
    // Looked at after every event: with a large image the last blocks no longer change the
    // bar's steps, so no change signal marks the end.
    const PercentBar* bar = window.updatePage().sendBar();
    std::optional<double> sentAt;
    QTimer tick;
    tick.start(std::chrono::milliseconds(10));
    const double start = clock.now();
    window.nextButton()->click(); // Start
    while (window.alerts().visibleAlert() == nullptr) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (bar->doubleValue() == 100.0) {
            sentAt = clock.now();
            break;
        }
    }
    if (!sentAt) {
        std::fprintf(stderr, "the sending stage ended with the alert: %s\n",
                     qPrintable(window.alerts().visibleAlert()->text()));
        return std::nullopt;
    }
    return *sentAt - start;
}

} // namespace tov

#include "StageRun.h"

#include "BenchPrinter.h"
#include "app/AppController.h"
#include "app/Beeper.h"
#include "app/MainWindowController.h"
#include "app/ProgressIndicator.h"
#include "app/SystemVersion.h"
#include "link/Clock.h"
#include "sim/VirtualUsbBackend.h"
#include "update/UpgradeS2ViewController.h"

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
    AppController app(WizardEnvironment{usb, clock, dataFolder, beeper, SystemVersion{6, 1, 0}});
    app.awakeFromNib();
    MainWindowController& window = *app.tovMainWindowController();
    window.tovNextButton()->click(); // the printer check
    if (window.tovUpgradeStep() != 2) {
        return std::nullopt;
    }
    // Looked at after every event: with a large image the last blocks no longer change the
    // bar's steps, so no change signal marks the end.
    const ProgressIndicator* bar = window.tovUpgradeS2ViewController().tovSendIndicator();
    std::optional<double> sentAt;
    QTimer tick;
    tick.start(std::chrono::milliseconds(10));
    const double start = clock.now();
    window.tovNextButton()->click(); // Start
    while (window.sheetAlerts().visibleAlert() == nullptr) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (bar->doubleValue() == 100.0) {
            sentAt = clock.now();
            break;
        }
    }
    if (!sentAt) {
        std::fprintf(stderr, "the sending stage ended with the alert: %s\n",
                     qPrintable(window.sheetAlerts().visibleAlert()->text()));
        return std::nullopt;
    }
    return *sentAt - start;
}

} // namespace tov

#include "StageRun.h"

#include "BenchPrinter.h"
#include "app/AppController.h"
#include "app/Beeper.h"
#include "app/MainWindowController.h"
#include "app/ProgressIndicator.h"
#include "app/SystemVersion.h"
#include "link/Clock.h"
#include "sim/SimUsbPlatform.h"
#include "update/UpgradeS2ViewController.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <chrono>

namespace tov {

std::optional<double> runSendingStage(const std::filesystem::path& dataFolder, std::uint64_t romBytes) {
    const RealClock clock;
    VirtualUsbBus bus(clock);
    attachFlushModePrinter(bus, romBytes);
    SimUsbPlatform usb(bus);
    SystemBeeper beeper;
    AppController app(WizardEnvironment{usb, clock, dataFolder, beeper, SystemVersion{6, 1, 0}});
    app.awakeFromNib();
    MainWindowController& window = *app.tovMainWindowController();
    window.tovNextButton()->click(); // the printer check
    if (window.tovUpgradeStep() != 2) {
        return std::nullopt;
    }
    const ProgressIndicator* bar = window.tovUpgradeS2ViewController().tovSendIndicator();
    std::optional<double> sentAt;
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&] {
        if (bar->doubleValue() == 100.0) {
            sentAt = clock.now();
        }
    });
    QTimer tick;
    tick.start(std::chrono::milliseconds(10));
    const double start = clock.now();
    window.tovNextButton()->click(); // Start
    while (!sentAt && window.sheetAlerts().visibleAlert() == nullptr) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!sentAt) {
        return std::nullopt;
    }
    return *sentAt - start;
}

} // namespace tov

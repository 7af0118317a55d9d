// The firmware updater: the wizard on the real USB stack.
#include "app/AppController.h"
#include "app/Beeper.h"
#include "app/Localization.h"
#include "app/PrinterChangeGuard.h"
#include "app/ProgramIdentity.h"
#include "app/SystemVersion.h"
#include "app/WizardEnvironment.h"
#include "link/Clock.h"
#include "link/libusb/LibusbPlatform.h"
#include "rom/ApplicationDataFolder.h"

#include <QApplication>
#include <QDBusConnection>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Every way to end the program passes the application controller's quit rule.
    QApplication::setQuitOnLastWindowClosed(false);

    const tov::StringTables tables(QLocale::system());
    tov::applyProgramIdentity();

    tov::LibusbPlatform usb;
    const tov::RealClock clock;
    tov::SystemBeeper beeper;
    tov::AppController controller(
        tov::WizardEnvironment{usb, clock, tov::applicationDataFolder().value_or(std::filesystem::path()),
                               beeper, tov::runningKernelVersion()});
    // Queued: a toolkit that closes its windows on quit asks the quit rule once more, which grants it.
    QObject::connect(&controller, &tov::AppController::terminating, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    controller.awakeFromNib();
    const tov::PrinterChangeGuard guard(controller, QDBusConnection::systemBus());
    return QApplication::exec();
}

#include "app/WizardProgram.h"

#include "app/AppController.h"
#include "app/Beeper.h"
#include "app/Localization.h"
#include "app/MainWindowController.h"
#include "app/PrinterChangeGuard.h"
#include "app/ProgramIdentity.h"
#include "app/SystemVersion.h"
#include "app/WizardEnvironment.h"
#include "rom/ApplicationDataFolder.h"

#include <QDBusConnection>

namespace tov {

WizardProgram::WizardProgram(int& argc, char** argv, const char* variantNameKey)
    : application_(argc, argv), isVariant_(variantNameKey != nullptr) {
    // Every way to end the program passes the application controller's quit rule.
    QApplication::setQuitOnLastWindowClosed(false);
    tables_ = std::make_unique<StringTables>(QLocale::system());
    applyProgramIdentity();
    if (isVariant_) {
        QGuiApplication::setApplicationDisplayName(localized(variantNameKey));
    }
}

WizardProgram::~WizardProgram() = default;

int WizardProgram::run(UsbBackend& usb, const Clock& clock) {
    SystemBeeper beeper;
    AppController controller(WizardEnvironment{usb, clock,
                                               applicationDataFolder().value_or(std::filesystem::path()),
                                               beeper, runningKernelVersion()});
    // Queued: a toolkit that closes its windows on quit asks the quit rule once more, which grants it.
    QObject::connect(&controller, &AppController::terminating, &application_, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    controller.awakeFromNib();
    if (isVariant_) {
        controller.tovMainWindowController()->setWindowTitle(QGuiApplication::applicationDisplayName());
    }
    const PrinterChangeGuard guard(controller, QDBusConnection::systemBus());
    return QApplication::exec();
}

} // namespace tov

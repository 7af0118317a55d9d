#include "app/WizardProgram.h"

#include "app/Beeper.h"
#include "app/Localization.h"
#include "app/WizardApp.h"
#include "app/WizardWindow.h"
#include "app/PrinterChangeGuard.h"
#include "app/ProgramIdentity.h"
#include "app/WizardEnvironment.h"
#include "rom/ApplicationDataFolder.h"
#include "update/SystemVersion.h"

#include <QDBusConnection>

namespace tov {

WizardProgram::WizardProgram(int& argc, char** argv, const char* variantNameKey)
    : application_(argc, argv), isVariant_(variantNameKey != nullptr) {
    // Every way to end the program passes the application's quit rule.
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
    WizardApp app(WizardEnvironment{usb, clock, applicationDataFolder().value_or(std::filesystem::path()), beeper,
                                    runningKernelVersion()});
    // Queued: a toolkit that closes its windows on quit asks the quit rule once more, which grants it.
    QObject::connect(&app, &WizardApp::terminating, &application_, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    app.open();
    if (isVariant_) {
        app.window()->setWindowTitle(QGuiApplication::applicationDisplayName());
    }
    const PrinterChangeGuard guard(app, QDBusConnection::systemBus());
    return QApplication::exec();
}

} // namespace tov

#include "app/WizardProgram.h"

#include "app/AppController.h"
#include "app/Beeper.h"
#include "app/Localization.h"
#include "app/MainWindowController.h"
#include "app/SystemVersion.h"
#include "app/WizardEnvironment.h"
#include "rom/ApplicationDataFolder.h"

#include <QIcon>
#include <cstring>

namespace tov {

namespace {

const QString kProgramName = QStringLiteral("printer-firmware-updater");

} // namespace

WizardProgram::WizardProgram(int& argc, char** argv, const char* displayNameKey) : application_(argc, argv) {
    QApplication::setApplicationName(kProgramName);
    QApplication::setOrganizationName(kProgramName);
    QApplication::setApplicationVersion(QStringLiteral(TOV_PROGRAM_VERSION));
    QGuiApplication::setDesktopFileName(kProgramName);
    QApplication::setWindowIcon(QIcon::fromTheme(kProgramName));
    // Every way to end the program passes the application controller's quit rule.
    QApplication::setQuitOnLastWindowClosed(false);

    tables_ = std::make_unique<StringTables>(QLocale::system());
    QGuiApplication::setApplicationDisplayName(localized(displayNameKey));
    titledByDisplayName_ = std::strcmp(displayNameKey, "ApplicationName") != 0;
}

WizardProgram::~WizardProgram() = default;

int WizardProgram::run(UsbPlatform& usb, const Clock& clock) {
    SystemBeeper beeper;
    AppController controller(WizardEnvironment{usb, clock,
                                               applicationDataFolder().value_or(std::filesystem::path()),
                                               beeper, runningKernelVersion()});
    // Queued: a toolkit that closes its windows on quit asks the quit rule once more, which grants it.
    QObject::connect(&controller, &AppController::terminating, &application_, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    controller.awakeFromNib();
    if (titledByDisplayName_) {
        controller.tovMainWindowController()->setWindowTitle(QGuiApplication::applicationDisplayName());
    }
    return QApplication::exec();
}

} // namespace tov

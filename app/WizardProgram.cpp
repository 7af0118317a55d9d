/*
 * Sets up and runs the desktop wizard in two stages. The static answerCommandLine settles help and
 * version straight from argv, before any application exists. The constructor then builds the
 * QApplication, the log bridge, the string tables of the system locale and the program identity.
 * Only after that does run refuse unknown arguments, build the WizardApp on the given USB backend
 * and clock, and enter the event loop. The QApplication must outlive everything run creates, which
 * holds because run returns before the object is destroyed.
 */
#include "app/WizardProgram.h"

#include "app/Beeper.h"
#include "app/Localization.h"
#include "app/WizardApp.h"
#include "app/WizardWindow.h"
#include "app/PrinterChangeGuard.h"
#include "app/ProgramCommandLine.h"
#include "app/ProgramIdentity.h"
#include "app/WizardEnvironment.h"
#include "qtcore/JournalLog.h"
#include "qtcore/LogBridge.h"
#include "qtcore/UpdateHistoryFile.h"
#include "rom/ApplicationDataFolder.h"
#include "text/Log.h"
#include "update/SystemVersion.h"

#include <QDBusConnection>

namespace tov {

namespace {

// Converts each argument with the local 8-bit encoding, keeping argv[0], so the command line sees
// the program name as its first entry.
QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
    for (int index = 0; index < argc; ++index) {
        arguments.append(QString::fromLocal8Bit(argv[index]));
    }
    return arguments;
}

} // namespace

std::optional<int> WizardProgram::answerCommandLine(int argc, char** argv) {
    return ProgramCommandLine(argumentList(argc, argv)).answerHelpOrVersion();
}

WizardProgram::WizardProgram(int& argc, char** argv, const char* variantNameKey)
    : application_(argc, argv), log_(std::make_unique<LogBridge>()), isVariant_(variantNameKey != nullptr) {
    sendLogToJournalWhenStderrIsJournal();
    // Every way to end the program passes the application's quit rule.
    QApplication::setQuitOnLastWindowClosed(false);
    // The tables are made before the identity and before the variant's display name, which is
    // looked up through localized.
    tables_ = std::make_unique<StringTables>(QLocale::system());
    applyProgramIdentity();
    if (isVariant_) {
        QGuiApplication::setApplicationDisplayName(localized(variantNameKey));
    }
}

WizardProgram::~WizardProgram() = default;

int WizardProgram::run(UsbBackend& usb, const Clock& clock) {
    if (const std::optional<int> refused =
            ProgramCommandLine(QCoreApplication::arguments()).refuseUnknown()) {
        return *refused;
    }
    logInfo(LogArea::App, QCoreApplication::applicationName().toStdString(), " ",
            QCoreApplication::applicationVersion().toStdString(), " started");
    SystemBeeper beeper;
    // A missing data folder becomes an empty path rather than stopping the start; the window then
    // finds no start-up ROM file and alerts on first show.
    WizardApp app(WizardEnvironment{usb, clock, applicationDataFolder().value_or(std::filesystem::path()),
                                    beeper, runningKernelVersion(), updateHistoryFile(isVariant_)});
    // Queued: a toolkit that closes its windows on quit asks the quit rule once more, which grants it.
    QObject::connect(&app, &WizardApp::terminating, &application_, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    app.open();
    if (isVariant_) {
        app.window()->setWindowTitle(QGuiApplication::applicationDisplayName());
    }
    // The guard lives on this stack frame, so it stays active exactly while the event loop runs.
    const PrinterChangeGuard guard(app, QDBusConnection::systemBus());
    return QApplication::exec();
}

} // namespace tov

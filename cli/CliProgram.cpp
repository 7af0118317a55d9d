/*
 * Starts the command-line program and runs one command. The constructor sets up the application,
 * its version and the log filter. readCommandLine parses the arguments and answers help, version
 * and usage errors itself. run then hands the command read to its runner, with a context they all
 * share, and turns its end into an exit status. readCommandLine is to come before run and
 * dataFolder, which read the request it stores.
 */
#include "cli/CliProgram.h"

#include "DesktopIdentity.h"
#include "cli/Commands.h"
#include "qtcore/JournalLog.h"
#include "qtcore/UpdateHistoryFile.h"
#include "rom/ApplicationDataFolder.h"

#include <QLoggingCategory>
#include <iostream>
#include <unistd.h>

namespace tov {

CliProgram::CliProgram(int& argc, char** argv, Variant variant,
                       const std::vector<QCommandLineOption>& hiddenOptions)
    : application_(argc, argv), variant_(variant), commandLine_(hiddenOptions) {
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));
    // The journal takes the log as the window's; on a terminal or in a script the command's own
    // output says what failed and while doing what, and log lines would break into its progress
    // line. QT_LOGGING_RULES turns them on there.
    if (!sendLogToJournalWhenStderrIsJournal()) {
        QLoggingCategory::setFilterRules(QStringLiteral("printer.*=false"));
    }
}

std::optional<int> CliProgram::readCommandLine() {
    request_ = commandLine_.parse(QCoreApplication::arguments());
    const std::string name = QCoreApplication::applicationName().toStdString();
    switch (request_.kind) {
    case CommandLineRequest::Kind::Run:
        return std::nullopt;
    case CommandLineRequest::Kind::Help:
        std::cout << helpText(name);
        return toInt(ExitStatus::Success);
    case CommandLineRequest::Kind::Version:
        std::cout << name << ' ' << kProgramVersion << '\n';
        return toInt(ExitStatus::Success);
    case CommandLineRequest::Kind::UsageError:
        break;
    }
    // Only a usage error reaches here; every other kind returns from the switch.
    std::cerr << name << ": " << request_.error << "\nTry '" << name << " --help' for more information.\n";
    return toInt(ExitStatus::UsageError);
}

std::filesystem::path CliProgram::dataFolder() const {
    if (request_.dataFolder) {
        return *request_.dataFolder;
    }
    // Without --data, the application's data folder when it is known, else a relative Data, which
    // resolves against the working directory.
    return applicationDataFolder().value_or(std::filesystem::path("Data"));
}

int CliProgram::run(UsbBackend& usb, const Clock& clock) {
    // The demo's history file is kept apart from the program's.
    CommandContext context{usb, clock, quit_, std::cout, std::cerr, updateHistoryFile(variant_ == Variant::Demo)};
    CommandEnd end;
    switch (request_.command) {
    case Command::List:
        end = runList(context, request_.json);
        break;
    case Command::Check:
        end = runCheck(context, dataFolder());
        break;
    case Command::Update:
        end = runUpdate(context, UpdateChoices{dataFolder(), request_.yes, request_.json,
                                               isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1});
        break;
    case Command::History:
        end = runHistory(context, request_.json);
        break;
    }
    if (end.signal) {
        // Flushed first, so that what was printed is out before the program is ended by the
        // signal.
        std::cout.flush();
        QuitSignals::endBy(*end.signal);
    }
    return toInt(end.status);
}

} // namespace tov

// wizard-driver: runs the wizard offscreen against the virtual printers of a scenario file and
// prints a transcript of what a user saw and what the printers received.
#include "tools/wizard-driver/DriverApplication.h"
#include "tools/wizard-driver/DriverCommandLine.h"
#include "tools/wizard-driver/DriverScenarioReader.h"
#include "tools/wizard-driver/ScenarioRun.h"
#include "tools/wizard-driver/TranscriptLog.h"

#include <cstdlib>
#include <iostream>
#include <optional>

namespace {

constexpr int kAsExpected = 0;
constexpr int kNotAsExpected = 1;
constexpr int kUnreadable = 2;

QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
    for (int index = 0; index < argc; ++index) {
        arguments.append(QString::fromLocal8Bit(argv[index]));
    }
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tov::driver;
    const DriverCommandLine commandLine = parseDriverCommandLine(argumentList(argc, argv));
    if (!commandLine.options) {
        std::cerr << "wizard-driver: " << commandLine.error << "\n\n" << driverUsage();
        return kUnreadable;
    }
    const DriverOptions& options = *commandLine.options;
    if (options.help) {
        std::cout << driverUsage();
        return kAsExpected;
    }
    const DriverScenarioReadResult read = readDriverScenarioFile(options.scenario);
    if (!read.scenario) {
        std::cerr << "wizard-driver: " << options.scenario << ": " << read.error.text() << '\n';
        return kUnreadable;
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    DriverApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("wizard-driver"));
    QApplication::setOrganizationName(QStringLiteral("wizard-driver"));
    // Every way to end the program passes the application controller's quit rule.
    QApplication::setQuitOnLastWindowClosed(false);

    Transcript transcript(std::cout);
    // Made before the run and gone after it, so that no stage logs into a transcript that is gone.
    std::optional<TranscriptLog> logLines;
    if (options.log) {
        logLines.emplace(transcript);
    }
    transcript.line("scenario " + inQuotes(options.scenario));
    if (read.scenario->platform == UsbChoice::Libusb) {
        transcript.line("platform libusb");
    }
    ScenarioRun run(*read.scenario, options.clockFactor, options.printerRecord, transcript);
    if (const std::optional<std::string> problem = run.prepare()) {
        std::cerr << "wizard-driver: " << *problem << '\n';
        return kUnreadable;
    }
    const CheckResult checked = checkOutcome(run.run(application), read.scenario->expect);
    for (const std::string& line : checked.lines) {
        transcript.line(line);
    }
    transcript.line(checked.passed ? "result pass" : "result fail");
    return checked.passed ? kAsExpected : kNotAsExpected;
}

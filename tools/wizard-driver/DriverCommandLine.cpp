/*
 * Turns the wizard driver's arguments into DriverOptions or an error text, using a
 * QCommandLineParser that knows only the five options of driverUsage. A help request wins over
 * every other check. After it, stray operands, a missing --scenario and a bad --clock-factor each
 * end parsing with an error, and the remaining options are copied unchecked.
 */
#include "tools/wizard-driver/DriverCommandLine.h"

#include <QCommandLineParser>
#include <cmath>

namespace tov::driver {

DriverCommandLine parseDriverCommandLine(const QStringList& arguments) {
    const QCommandLineOption scenarioOption(QStringLiteral("scenario"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption clockFactorOption(QStringLiteral("clock-factor"), QString(),
                                               QStringLiteral("N"));
    const QCommandLineOption printerRecordOption(QStringLiteral("printer-record"), QString(),
                                                 QStringLiteral("FILE"));
    const QCommandLineOption logOption(QStringLiteral("log"), QString());
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QString());
    QCommandLineParser parser;
    parser.addOptions({scenarioOption, clockFactorOption, printerRecordOption, logOption, helpOption});
    // Unknown options, and options missing their value, fail here with the parser's own text.
    if (!parser.parse(arguments)) {
        return {std::nullopt, parser.errorText().toStdString()};
    }
    DriverOptions options;
    // Checked before everything else, so --help needs no --scenario and ignores other mistakes
    // once parsing succeeds.
    if (parser.isSet(helpOption)) {
        options.help = true;
        return {options, {}};
    }
    // Only the first stray operand is named.
    if (!parser.positionalArguments().isEmpty()) {
        return {std::nullopt,
                "unexpected argument: " + parser.positionalArguments().constFirst().toStdString()};
    }
    if (!parser.isSet(scenarioOption)) {
        return {std::nullopt, "--scenario FILE is required"};
    }
    options.scenario = parser.value(scenarioOption).toStdString();
    if (parser.isSet(clockFactorOption)) {
        bool isNumber = false;
        // The text must parse as a finite number above 0: "0", "-2" and "abc" are all rejected.
        // Without the option, the default factor stays.
        options.clockFactor = parser.value(clockFactorOption).toDouble(&isNumber);
        if (!isNumber || !std::isfinite(options.clockFactor) || options.clockFactor <= 0.0) {
            return {std::nullopt, "--clock-factor must be a number above 0"};
        }
    }
    // Without --printer-record the option stays none.
    if (parser.isSet(printerRecordOption)) {
        options.printerRecord = parser.value(printerRecordOption).toStdString();
    }
    options.log = parser.isSet(logOption);
    return {options, {}};
}

// The help text; the clock factor default it states is DriverOptions::kDefaultClockFactor.
std::string driverUsage() {
    return "Usage: wizard-driver --scenario FILE [--clock-factor N] [--printer-record FILE] [--log]\n"
           "\n"
           "Runs the wizard offscreen against the virtual printers of a scenario, presses what the\n"
           "scenario says, answers the alerts and prints a transcript of what a user saw and what the\n"
           "printers received.\n"
           "\n"
           "  --scenario FILE     the scenario file to run (see docs/scenario-format.md)\n"
           "  --clock-factor N    how many times faster than real time the scenario's clock runs\n"
           "                      (default 1000)\n"
           "  --printer-record FILE  on platform \"libusb\", what the printer played outside the\n"
           "                      driver received (gadget-printer --record), checked against the\n"
           "                      scenario's printer expectations\n"
           "  --log               adds the program's log lines to the transcript, as they come:\n"
           "                      \"log LEVEL AREA: TEXT\" (info and warnings; QT_LOGGING_RULES=\n"
           "                      \"printer.*.debug=true\" adds debug)\n"
           "  -h, --help          show this help\n"
           "\n"
           "Exit status: 0 when the run ends as the scenario expects, 1 when it does not, 2 when the\n"
           "scenario cannot be read or the command line is wrong.\n";
}

} // namespace tov::driver

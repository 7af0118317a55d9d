// The command line's demo: the update without a window on a virtual printer in this process,
// with the sample ROM data file in the folder "Data" beside it, so that it can be tried without
// a printer. Tests plug in the printers of a scenario file instead and run the clock faster,
// with options that the help does not show.
#include "cli/CliProgram.h"
#include "cli/ExitStatus.h"
#include "demo/DemoPrinter.h"
#include "link/Clock.h"
#include "sim/VirtualUsbBackend.h"
#include "sim/VirtualUsbBus.h"
#include "sim/scenario/ScenarioLoader.h"
#include "sim/scenario/ScenarioReader.h"

#include <QCoreApplication>
#include <cmath>
#include <iostream>
#include <memory>

namespace {

int usageError(const std::string& why) {
    std::cerr << QCoreApplication::applicationName().toStdString() << ": " << why << '\n';
    return toInt(tov::ExitStatus::UsageError);
}

} // namespace

int main(int argc, char** argv) {
    const QCommandLineOption clockFactorOption(QStringLiteral("clock-factor"), QString(),
                                               QStringLiteral("N"));
    const QCommandLineOption scenarioOption(QStringLiteral("scenario"), QString(), QStringLiteral("FILE"));
    tov::CliProgram program(argc, argv, tov::CliProgram::Variant::Demo, {clockFactorOption, scenarioOption});
    if (const std::optional<int> ended = program.readCommandLine()) {
        return *ended;
    }

    std::unique_ptr<tov::Clock> clock = std::make_unique<tov::RealClock>();
    if (const std::optional<QString> factor = program.hiddenValue(QStringLiteral("clock-factor"))) {
        bool isNumber = false;
        const double value = factor->toDouble(&isNumber);
        if (!isNumber || !std::isfinite(value) || value <= 0.0) {
            return usageError("--clock-factor must be a number above 0");
        }
        clock = std::make_unique<tov::ScaledClock>(value);
    }

    tov::VirtualUsbBus bus(*clock);
    if (const std::optional<QString> scenario = program.hiddenValue(QStringLiteral("scenario"))) {
        const tov::ScenarioReadResult read = tov::readScenarioFile(scenario->toStdString());
        if (!read.plan) {
            return usageError(scenario->toStdString() + ": " + read.error.text());
        }
        (void)tov::attachScenarioPrinters(*read.plan, bus);
    } else {
        tov::attachDemoPrinter(bus, program.dataFolder());
    }
    tov::VirtualUsbBackend usb(bus);
    return program.run(usb, *clock);
}

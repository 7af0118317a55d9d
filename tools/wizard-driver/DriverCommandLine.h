#pragma once

#include <QStringList>
#include <optional>
#include <string>

namespace tov::driver {

struct DriverOptions {
    static constexpr double kDefaultClockFactor = 1000.0;

    bool help = false;
    std::string scenario;
    // How much faster than real time the scenario's clock runs.
    double clockFactor = kDefaultClockFactor;
    // The record file of a printer played outside the driver (platform "libusb").
    std::optional<std::string> printerRecord;
    // The program's log lines go into the transcript.
    bool log = false;
};

struct DriverCommandLine {
    std::optional<DriverOptions> options;
    std::string error; // when there are no options
};

// Parses the driver's arguments (the program name first).
[[nodiscard]] DriverCommandLine parseDriverCommandLine(const QStringList& arguments);

// What --help prints.
[[nodiscard]] std::string driverUsage();

} // namespace tov::driver

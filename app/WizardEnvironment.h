#pragma once

#include "update/SystemVersion.h"

#include <filesystem>
#include <optional>

namespace tov {

class Beeper;
class Clock;
class UsbBackend;

// The services that the wizard is given from outside: the program passes the real ones,
// tests and tools pass the virtual printer, a scaled clock and a counting beeper.
struct WizardEnvironment {
    UsbBackend& usb;
    const Clock& clock;
    // The folder that holds the ROM data files.
    std::filesystem::path dataFolder;
    Beeper& beeper;
    // The running operating system's version; nothing when it cannot be had.
    std::optional<SystemVersion> systemVersion;
    // The file that keeps the history of update attempts; none keeps no history.
    std::optional<std::filesystem::path> historyFile = std::nullopt;
};

} // namespace tov

#pragma once

#include "cli/ExitStatus.h"

#include <filesystem>
#include <optional>
#include <ostream>

namespace tov {

class Clock;
class QuitSignals;
class UsbBackend;

// What every command works with.
struct CommandContext {
    UsbBackend& usb;
    const Clock& clock;
    QuitSignals& quit;
    std::ostream& out;
    std::ostream& err;
    // The history of updates, which update adds each attempt to.
    std::filesystem::path historyFile;
};

// How a command ends: with an exit status, or by a request to end the program that came while
// nothing was being changed (the program then ends by that signal).
struct CommandEnd {
    ExitStatus status = ExitStatus::Success;
    std::optional<int> signal;
};

// list: our printers on USB, as a table or one JSON array.
[[nodiscard]] CommandEnd runList(CommandContext& context, bool json);

// check: what Start would do, without changing anything.
[[nodiscard]] CommandEnd runCheck(CommandContext& context, const std::filesystem::path& dataFolder);

// update: the checks, the question unless it is answered already, and the update.
struct UpdateChoices {
    std::filesystem::path dataFolder;
    bool yes = false;
    bool json = false;
    // Whether standard input and output are a terminal: there is someone to ask, and progress
    // is drawn in place.
    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
};
[[nodiscard]] CommandEnd runUpdate(CommandContext& context, const UpdateChoices& choices);

// history: the update attempts recorded on this machine, as a table or one JSON record a line.
[[nodiscard]] CommandEnd runHistory(CommandContext& context, bool json);

} // namespace tov

#pragma once

#include "link/Status.h"
#include "update/ProgressState.h"

#include <optional>

namespace tov {

// What the wizard does after the default button of an alert; numbered as transcripts show them.
enum class AlertKind {
    CancelConfirmation = 0, // close the window, and so end the program
    Notice = 1,             // nothing
    Fatal = 2,              // ask the program to end
};

enum class AlertStyle { Warning = 0, Informational = 1, Critical = 2 };

// An alert by its texts' keys.
struct Alert {
    const char* messageKey = nullptr;
    AlertKind kind = AlertKind::Notice;
    AlertStyle style = AlertStyle::Warning;
    const char* defaultButtonKey = nullptr; // null: the toolkit's own title
};

// The alert for an error status met in a wizard step (1 to 3); in step 2 the update's progress
// state decides too (none before the update page exists). Success in step 3 is the notice that
// the update has finished.
[[nodiscard]] Alert alertFor(Status status, int step, std::optional<ProgressState> state);

// The confirmation that Cancel asks for.
[[nodiscard]] Alert cancelConfirmation();

} // namespace tov

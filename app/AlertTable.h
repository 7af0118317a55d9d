#pragma once

#include "app/SheetAlerts.h"
#include "link/Status.h"

#include <optional>
#include <string_view>

namespace tov {

// What the wizard does after the default button of an alert.
enum class AlertType {
    CancelConfirmation = 0, // close the window (and so end the program)
    Notice = 1,             // nothing
    Fatal = 2,              // ask the application to end
};

struct AlertChoice {
    const char* messageKey = nullptr;
    AlertType type = AlertType::Notice;
    AlertStyle style = AlertStyle::Warning;
    const char* defaultButtonKey = nullptr; // null: the toolkit's own title
};

// The alert for an error status met in a wizard step; in step 2 the page's progress state
// (none when the page has none) decides too.
[[nodiscard]] AlertChoice chooseAlert(Status status, long step,
                                      std::optional<std::string_view> progressState);

// The confirmation that Cancel asks for.
[[nodiscard]] AlertChoice cancelConfirmation();

} // namespace tov

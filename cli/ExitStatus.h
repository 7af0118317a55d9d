#pragma once

#include "link/Status.h"
#include "update/UpdateObserver.h"

namespace tov {

// The command-line program's exit statuses. Scripts and configuration management rely on the
// numbers; the README and the manual page list them.
enum class ExitStatus : int {
    Success = 0,             // update: the printer was updated; list, check and history: done
    NothingToDo = 1,         // the version gate is closed (up to date), the question was declined,
                             // or the history could not be read
    UsageError = 2,          // a wrong command line, or a question and no terminal to ask it on
    NoPrinter = 3,           // no printer, more than one, or no access to it
    FailedBeforeChange = 4,  // the update failed before the printer was changed
    FailedWhileChanging = 5, // the update failed while the printer was being changed
};

[[nodiscard]] constexpr int toInt(ExitStatus status) {
    return static_cast<int>(status);
}

// The exit status for the outcome of the checks that come before Start.
[[nodiscard]] ExitStatus exitStatusForCheck(Status status);

// The exit status for an update that has ended: a failure counts as one before the printer was
// changed only while nothing had been sent to switch it into its update mode and it was not
// found there.
[[nodiscard]] ExitStatus exitStatusForUpdate(const UpdateOutcome& outcome);

} // namespace tov

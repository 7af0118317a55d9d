/*
 * Runs the check command: gathers the checks before Start, prints them, and ends with the exit
 * status their status gives, or with NothingToDo and its reason when the version gate holds Start
 * back.
 */
#include "cli/CheckSummary.h"
#include "cli/Commands.h"
#include "cli/QuitSignals.h"
#include "cli/TextReport.h"
#include "update/Alert.h"

namespace tov {

CommandEnd runCheck(CommandContext& context, const std::filesystem::path& dataFolder) {
    const CheckSummary summary = summarizeCheck(context.usb, context.clock, dataFolder);
    // A request to end the program that came during the checks wins: nothing is printed, and the
    // program ends by its signal.
    if (const std::optional<int> signal = context.quit.take()) {
        return {ExitStatus::Success, signal};
    }
    TextReport report(context.out, context.err, false);
    report.checked(summary);
    const UpdateCheck& check = summary.check;
    UpdateEnd end;
    end.status = check.status;
    if (!isSuccess(check.status)) {
        end.exitStatus = exitStatusForCheck(check.status);
        end.alertKey = alertFor(check.status, 1, std::nullopt).messageKey;
    } else if (check.startHeldBack) {
        end.exitStatus = ExitStatus::NothingToDo;
        end.reason = "Nothing to do: " + heldBackReason(check.plan) + ".";
    }
    report.ended(end);
    return {end.exitStatus, std::nullopt};
}

} // namespace tov

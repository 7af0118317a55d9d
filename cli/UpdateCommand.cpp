/*
 * Carries out the update command. It summarizes the checks, reports them and stops at any check
 * that does not let the update start. It then asks the user unless --yes was given, runs an
 * UpdateSession and reports how it ended. A quit request taken at any pause ends the command with
 * that signal and Success instead of an error. The report is made only after the checks, so a quit
 * during them writes no report at all.
 */
#include "cli/CheckSummary.h"
#include "cli/Commands.h"
#include "cli/Confirmation.h"
#include "cli/EnglishTexts.h"
#include "cli/JsonReport.h"
#include "cli/QuitSignals.h"
#include "cli/TextReport.h"
#include "cli/UpdateSession.h"
#include "update/Alert.h"
#include "update/UpdateHistory.h"

#include <QCoreApplication>
#include <memory>

namespace tov {

namespace {

// The report's kind follows --json; a text report also needs to know whether the output is a
// terminal, so that it can draw in place.
std::unique_ptr<UpdateReport> makeReport(CommandContext& context, const UpdateChoices& choices) {
    if (choices.json) {
        return std::make_unique<JsonReport>(context.out, context.err);
    }
    return std::make_unique<TextReport>(context.out, context.err, choices.outputIsTerminal);
}

// The end of a check that does not let the update start; none when it may start.
std::optional<UpdateEnd> checkEnd(const UpdateCheck& check) {
    // A failed check comes before the version gate: its alert is chosen with 1 and no final state.
    if (!isSuccess(check.status)) {
        return UpdateEnd{.exitStatus = exitStatusForCheck(check.status),
                         .status = check.status,
                         .alertKey = alertFor(check.status, 1, std::nullopt).messageKey};
    }
    // A held-back start is not an error: it ends with NothingToDo and a reason in words instead of
    // an alert key.
    if (check.startHeldBack) {
        return UpdateEnd{.exitStatus = ExitStatus::NothingToDo,
                         .reason = "Nothing to do: " + heldBackReason(check.plan) + "."};
    }
    return std::nullopt;
}

UpdateEnd updateEnd(const UpdateOutcome& outcome, ProgressState finalState) {
    const bool updated = isSuccess(outcome.status);
    UpdateEnd end{.exitStatus = exitStatusForUpdate(outcome),
                  .status = outcome.status,
                  .finalState = finalState,
                  .alertKey = alertFor(outcome.status, updated ? 3 : 2, finalState).messageKey};
    end.failedOperation = outcome.failedOperation;
    if (updated) {
        // Only a successful update gets a completion text, and that text depends on whether the
        // printer restarts by itself.
        end.noticeKey = outcome.printerRestartsByItself() ? "Step3_Text_002" : "Step3_Text_001";
    }
    return end;
}

// The attempt joins the history that the window keeps too; an update is never failed for it.
void recordInHistory(CommandContext& context, const UpdateOutcome& outcome) {
    // An outcome without a record adds nothing to the history.
    if (!outcome.record) {
        return;
    }
    // append gives back an error text when it fails; the text is only printed on the error stream
    // and the exit status stays as it is.
    if (const std::optional<std::string> failed = UpdateHistory(context.historyFile).append(*outcome.record)) {
        context.err << QCoreApplication::applicationName().toStdString()
                    << ": the update history could not be written: " << *failed << '\n';
    }
}

} // namespace

CommandEnd runUpdate(CommandContext& context, const UpdateChoices& choices) {
    CheckSummary summary = summarizeCheck(context.usb, context.clock, choices.dataFolder);
    // A quit request taken during the blocking checks is granted before any report exists.
    if (const std::optional<int> signal = context.quit.take()) {
        return {ExitStatus::Success, signal};
    }
    const std::unique_ptr<UpdateReport> report = makeReport(context, choices);
    report->checked(summary);
    if (const std::optional<UpdateEnd> end = checkEnd(summary.check)) {
        report->ended(*end);
        return {end->exitStatus, std::nullopt};
    }

    // Without --yes the answer must come from a terminal; input that is not a terminal gives a
    // usage error rather than an assumed yes or no.
    if (!choices.yes) {
        if (!choices.inputIsTerminal) {
            context.err << QCoreApplication::applicationName().toStdString()
                        << ": not updating: without --yes the update asks first, and there is no terminal to "
                           "ask on\n";
            return {ExitStatus::UsageError, std::nullopt};
        }
        // With --json the question goes to the error stream, keeping the output stream for the
        // report's JSON objects.
        std::ostream& prompt = choices.json ? context.err : context.out;
        const ConfirmationAnswer answer =
            askToGoOn(prompt, "Update the printer's firmware now?", context.quit);
        // A quit request during the question ends the command just as one during the checks does.
        if (answer.signal) {
            return {ExitStatus::Success, answer.signal};
        }
        if (!answer.yes) {
            const UpdateEnd declined{.exitStatus = ExitStatus::NothingToDo,
                                     .reason = "Not updated: the answer was no."};
            report->ended(declined);
            return {declined.exitStatus, std::nullopt};
        }
    }
    // A request that arrived after the answer is taken here, before the session touches the
    // printer.
    if (const std::optional<int> signal = context.quit.take()) {
        return {ExitStatus::Success, signal};
    }

    UpdateSession session(summary.check.plan, context.usb, context.clock, *report, context.quit,
                          QString::fromStdString(englishText("ApplicationName")));
    const SessionEnd sessionEnd = session.run();
    // No outcome means the session granted a quit request, so there is nothing to record or
    // report.
    if (!sessionEnd.outcome) {
        return {ExitStatus::Success, sessionEnd.grantedSignal};
    }
    // The history comes first, so a history error is printed before the final report.
    recordInHistory(context, *sessionEnd.outcome);
    const UpdateEnd end = updateEnd(*sessionEnd.outcome, sessionEnd.finalState);
    report->ended(end);
    return {end.exitStatus, std::nullopt};
}

} // namespace tov

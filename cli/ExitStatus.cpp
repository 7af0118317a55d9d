#include "cli/ExitStatus.h"

namespace tov {

ExitStatus exitStatusForCheck(Status status) {
    switch (status) {
    case Status::Success:
        return ExitStatus::Success;
    case Status::PrinterNotFound:
    case Status::SeveralPrinters:
    case Status::RegistryFailed:
        return ExitStatus::NoPrinter;
    default:
        return ExitStatus::FailedBeforeChange;
    }
}

ExitStatus exitStatusForUpdate(const UpdateOutcome& outcome) {
    if (isSuccess(outcome.status)) {
        return ExitStatus::Success;
    }
    // NormalReady at the shift means that the shift command went out; Flush that the printer was
    // in its update mode already. Any other mode stopped the update before anything was sent.
    const bool changed =
        outcome.romModeAtShift == RomMode::NormalReady || outcome.romModeAtShift == RomMode::Flush;
    return changed ? ExitStatus::FailedWhileChanging : exitStatusForCheck(outcome.status);
}

} // namespace tov

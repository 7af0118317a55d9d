/*
 * Chooses the alert the wizard shows for a failing status, by the step it happened on and, on step
 * 2, by the update's progress state. Each alert carries a text key, a kind, a style and a button
 * title, which only step-1 alerts and the cancel confirmation set.
 */
#include "update/Alert.h"

namespace tov {

namespace {

Alert stepOneAlert(Status status) {
    const auto alert = [](const char* key, AlertKind kind) {
        return Alert{key, kind, AlertStyle::Warning, "Button_OK"};
    };
    switch (status) {
    case Status::UnsupportedSystem:
        return alert("Error_001", AlertKind::Fatal);
    case Status::PrinterNotFound:
        return alert("Error_003", AlertKind::Notice);
    case Status::SeveralPrinters:
        return alert("Error_004", AlertKind::Notice);
    case Status::RomDataUnfit:
        return alert("Error_007", AlertKind::Fatal);
    // Any other status gives the not-found alert Error_003.
    default:
        return alert("Error_003", AlertKind::Notice);
    }
}

Alert stepTwoAlert(Status status, std::optional<ProgressState> state) {
    const auto alert = [](const char* key, AlertKind kind, AlertStyle style) {
        // Step-2 alerts carry no button title.
        return Alert{key, kind, style, nullptr};
    };
    // An empty state compares unequal to both values, so it falls through to Error_009 at the end.
    if (state == ProgressState::Default || state == ProgressState::Preparation) {
        switch (status) {
        case Status::RomDataUnfit:
            return alert("Error_007", AlertKind::Fatal, AlertStyle::Warning);
        case Status::PrinterNotFound:
            return alert("Error_003", AlertKind::Notice, AlertStyle::Warning);
        case Status::SeveralPrinters:
            return alert("Error_004", AlertKind::Notice, AlertStyle::Warning);
        case Status::TransferFailed:
            return alert("Error_012", AlertKind::Notice, AlertStyle::Warning);
        default:
            return alert("Error_006", AlertKind::Notice, AlertStyle::Warning);
        }
    }
    if (state == ProgressState::RomSendingInterruption) {
        // During an interrupted send, TransferFailed gives Error_008 and any other status
        // Error_006, both fatal and critical.
        return alert(status == Status::TransferFailed ? "Error_008" : "Error_006", AlertKind::Fatal,
                     AlertStyle::Critical);
    }
    return alert("Error_009", AlertKind::Fatal, AlertStyle::Critical);
}

} // namespace

Alert alertFor(Status status, int step, std::optional<ProgressState> state) {
    if (step == 1) {
        return stepOneAlert(status);
    }
    if (step == 2) {
        return stepTwoAlert(status, state);
    }
    // A step other than 1 or 2 gives an informational notice under the PopUp key.
    return Alert{"PopUp", AlertKind::Notice, AlertStyle::Informational, nullptr};
}

Alert cancelConfirmation() {
    return Alert{"Error_010", AlertKind::CancelConfirmation, AlertStyle::Warning, "Button_OK"};
}

} // namespace tov

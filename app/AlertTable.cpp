/*
 * Maps an error status, the wizard step and, in step 2, the page's progress state to the alert to
 * show: its message key, what the default button does, its style and its button title. Step 1 and
 * step 2 each have their own table, and any other step gets a plain informational pop-up whatever
 * the status. The cancel confirmation is fixed and takes no input.
 */
#include "app/AlertTable.h"

#include "update/Step2Progress.h"

namespace tov {

namespace {

// Every step-1 alert is a warning with an OK button; a status not listed falls back to the
// printer-not-found message.
AlertChoice stepOneAlert(Status status) {
    const auto alert = [](const char* key, AlertType type) {
        return AlertChoice{key, type, AlertStyle::Warning, "Button_OK"};
    };
    switch (status) {
    case Status::UnsupportedSystem:
        return alert("Error_001", AlertType::Fatal);
    case Status::PrinterNotFound:
        return alert("Error_003", AlertType::Notice);
    case Status::SeveralPrinters:
        return alert("Error_004", AlertType::Notice);
    case Status::RomDataUnfit:
        return alert("Error_007", AlertType::Fatal);
    default:
        return alert("Error_003", AlertType::Notice);
    }
}

// Step-2 alerts pass a null button key, so they keep the toolkit's own button title.
AlertChoice stepTwoAlert(Status status, std::optional<std::string_view> progressState) {
    const auto alert = [](const char* key, AlertType type, AlertStyle style) {
        return AlertChoice{key, type, style, nullptr};
    };
    // In the default and preparation states most errors are notices the user can recover from;
    // only unfit ROM data is fatal.
    if (progressState == Step2Progress::Default || progressState == Step2Progress::Preparation) {
        switch (status) {
        case Status::RomDataUnfit:
            return alert("Error_007", AlertType::Fatal, AlertStyle::Warning);
        case Status::PrinterNotFound:
            return alert("Error_003", AlertType::Notice, AlertStyle::Warning);
        case Status::SeveralPrinters:
            return alert("Error_004", AlertType::Notice, AlertStyle::Warning);
        case Status::TransferFailed:
            return alert("Error_012", AlertType::Notice, AlertStyle::Warning);
        default:
            return alert("Error_006", AlertType::Notice, AlertStyle::Warning);
        }
    }
    // Once sending has been interrupted, every error is fatal and critical; a failed transfer gets
    // its own message.
    if (progressState == Step2Progress::RomSendingInterruption) {
        return alert(status == Status::TransferFailed ? "Error_008" : "Error_006", AlertType::Fatal,
                     AlertStyle::Critical);
    }
    // Every other progress state ends in the fatal Error_009.
    return alert("Error_009", AlertType::Fatal, AlertStyle::Critical);
}

} // namespace

AlertChoice chooseAlert(Status status, long step, std::optional<std::string_view> progressState) {
    if (step == 1) {
        return stepOneAlert(status);
    }
    if (step == 2) {
        return stepTwoAlert(status, progressState);
    }
    // Steps other than 1 and 2 ignore the status and the progress state.
    return AlertChoice{"PopUp", AlertType::Notice, AlertStyle::Informational, nullptr};
}

AlertChoice cancelConfirmation() {
    return AlertChoice{"Error_010", AlertType::CancelConfirmation, AlertStyle::Warning, "Button_OK"};
}

} // namespace tov

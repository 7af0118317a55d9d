// The alerts of the wizard window and the end of an update.
#include "app/AppController.h"
#include "app/Localization.h"
#include "app/MainWindowController.h"
#include "app/UpgradeS3ViewController.h"
#include "update/UpdateInformation.h"
#include "update/UpgradeS2ViewController.h"

namespace tov {

// Only step 2 passes its progress state to chooseAlert, and only when it has one, so a status met
// in step 2 can pick an alert by where the update stopped. Any other step, or step 2 with no
// state, chooses with nullopt.
void MainWindowController::tov_showAlertWithErr(Status errStat, long upgradeStep) {
    std::optional<std::string_view> progressState;
    if (upgradeStep == 2 && tovUpgradeS2ViewController().tovProgressOfStep2()) {
        progressState = *tovUpgradeS2ViewController().tovProgressOfStep2();
    }
    tov_beginAlert(chooseAlert(errStat, upgradeStep, progressState), std::nullopt);
}

// The cancel confirmation is the one alert here with a second button, titled Cancel. Its default
// button closes the window through tov_alertDidEnd.
void MainWindowController::cancelButtonDidClicked() {
    tov_beginAlert(cancelConfirmation(), localized("Button_Cancel"));
}

void MainWindowController::tov_beginAlert(const AlertChoice& choice,
                                          std::optional<QString> secondButtonTitle) {
    SheetAlert alert;
    alert.message = localized(choice.messageKey);
    // A null default button key leaves the default button title unset.
    if (choice.defaultButtonKey != nullptr) {
        alert.defaultButtonTitle = localized(choice.defaultButtonKey);
    }
    alert.secondButtonTitle = std::move(secondButtonTitle);
    alert.style = choice.style;
    // Each alert brings its own record when it comes on screen, so that an alert waiting
    // behind another keeps what its own button does.
    const AlertRecord record{choice.type};
    sheetAlerts_.begin(
        std::move(alert), [this, record] { setTovAlertInfo(record); },
        [this](int returnCode) { tov_alertDidEnd(returnCode); });
}

// A return with no record is ignored. Only the default button acts: CancelConfirmation closes the
// window, Fatal ends the application, and Notice does nothing. Every type then clears the record.
void MainWindowController::tov_alertDidEnd(int returnCode) {
    if (!tovAlertInfo_) {
        return;
    }
    const bool defaultButton = returnCode == kAlertDefaultReturn;
    switch (tovAlertInfo_->alertType) {
    case AlertType::CancelConfirmation:
        if (defaultButton) {
            close();
        }
        break;
    case AlertType::Fatal:
        if (defaultButton) {
            app_.terminate();
        }
        break;
    case AlertType::Notice:
        break;
    }
    setTovAlertInfo(std::nullopt);
}

void MainWindowController::endRomWriteWithInformation(const std::shared_ptr<UpdateInformation>& information) {
    // This copy shares ownership, so the information outlives the calls below even if the caller's
    // pointer is reset.
    const std::shared_ptr<UpdateInformation> held = information;
    // A null information and one without a status both take the failure path below.
    const std::optional<Status> status = held != nullptr ? held->errStat() : std::nullopt;
    if (status && isSuccess(*status)) {
        const bool isZAVI = held->boolValue(InformationKey::ISZAVI);
        const std::int32_t updateMode = held->intValue(InformationKey::UpdateMode);
        // The page is put in place and filled before the step becomes 3, because
        // changeViewControllerWithStep reads the recorded step as the one being left.
        changeViewControllerWithStep(3);
        UpgradeS3ViewController& completion = tovUpgradeS3ViewController();
        completion.setTovIsZAVI(isZAVI);
        completion.setTovUpdateMode(updateMode);
        completion.updateUI();
        setTovUpgradeStep(3);
        updateUI();
        tov_showAlertWithErr(Status::Success, 3);
        return;
    }
    // On failure the step is left as it is, and the buttons are enabled again for its state.
    tov_showAlertWithErr(status.value_or(Status::Success), tovUpgradeStep_);
    updateUI();
}

} // namespace tov

/*
 * Completion page whose single message is chosen from two fields set from outside, the ZAVI flag
 * and the update mode: updateUI shows Step3_Text_002 when the flag is set or the mode is the flush
 * mode 4, and Step3_Text_001 otherwise.
 */
#include "app/UpgradeS3ViewController.h"

#include "app/Localization.h"
#include "ui_UpgradeS3View.h"

namespace tov {

namespace {

// The ROM mode of a printer that was already in flush mode.
constexpr std::int32_t kFlushMode = 4;

} // namespace

UpgradeS3ViewController::UpgradeS3ViewController(AppController& app, MainWindowController& windowController)
    : UpgradeViewController(app, windowController), ui_(std::make_unique<Ui::UpgradeS3View>()) {
    ui_->setupUi(tovView());
    // Runs after setupUi because updateUI writes to the message field it creates; it resets the
    // mode to 1.
    awakeFromNib();
}

UpgradeS3ViewController::~UpgradeS3ViewController() = default;

QLabel* UpgradeS3ViewController::tovMessageField() const {
    return ui_->tovMessageField;
}

void UpgradeS3ViewController::awakeFromNib() {
    tovUpdateMode_ = 1;
    updateUI();
}

void UpgradeS3ViewController::updateUI() {
    const bool switchedByItself = tovIsZAVI_ || tovUpdateMode_ == kFlushMode;
    ui_->tovMessageField->setText(localized(switchedByItself ? "Step3_Text_002" : "Step3_Text_001"));
}

} // namespace tov

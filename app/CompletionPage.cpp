/*
 * Shows step 3's closing message, chosen from the outcome of the update; setOutcome only stores
 * the outcome, so refresh must run afterwards to change the text.
 */
#include "app/CompletionPage.h"

#include "app/Localization.h"
#include "ui_CompletionPage.h"

namespace tov {

CompletionPage::CompletionPage(QWidget* parent) : WizardPage(parent), ui_(std::make_unique<Ui::CompletionPage>()) {
    ui_->setupUi(this);
    refresh();
}

CompletionPage::~CompletionPage() = default;

QLabel* CompletionPage::messageField() const {
    return ui_->messageField;
}

void CompletionPage::setOutcome(const UpdateOutcome& outcome) {
    outcome_ = outcome;
}

void CompletionPage::refresh() {
    // Either a sent XML command or a ROM mode of Flush at the shift counts as restarting by
    // itself.
    const bool restartsByItself = outcome_.sentXmlCommand || outcome_.romModeAtShift == RomMode::Flush;
    ui_->messageField->setText(localized(restartsByItself ? "Step3_Text_002" : "Step3_Text_001"));
}

} // namespace tov

/*
 * Builds the step 1 page from its form and gives its message the localized step 1 text;
 * messageField hands that label to the window.
 */
#include "app/PrinterCheckPage.h"

#include "app/Localization.h"
#include "ui_PrinterCheckPage.h"

namespace tov {

PrinterCheckPage::PrinterCheckPage(QWidget* parent)
    : WizardPage(parent), ui_(std::make_unique<Ui::PrinterCheckPage>()) {
    ui_->setupUi(this);
    ui_->messageField->setText(localized("Step1_Text"));
}

PrinterCheckPage::~PrinterCheckPage() = default;

QLabel* PrinterCheckPage::messageField() const {
    return ui_->messageField;
}

} // namespace tov

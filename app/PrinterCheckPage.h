#pragma once

#include "app/WizardPage.h"

#include <memory>

class QLabel;

namespace Ui {
class PrinterCheckPage;
}

namespace tov {

// Step 1: asks the user to connect the printer; the window runs the printer check when the user
// goes on.
class PrinterCheckPage final : public WizardPage {
    Q_OBJECT

public:
    explicit PrinterCheckPage(QWidget* parent = nullptr);
    ~PrinterCheckPage() override;

    [[nodiscard]] QLabel* messageField() const;

private:
    std::unique_ptr<Ui::PrinterCheckPage> ui_;
};

} // namespace tov

#pragma once

#include "app/WizardPage.h"
#include "update/UpdateObserver.h"

#include <memory>

class QLabel;

namespace Ui {
class CompletionPage;
}

namespace tov {

// Step 3: one closing message, chosen by how the printer was switched into its update mode: a
// printer that switched by itself (the XML command, or already in its update mode) restarts on
// its own; one that took the command-language blocks is to be switched off and on.
class CompletionPage final : public WizardPage {
    Q_OBJECT

public:
    explicit CompletionPage(QWidget* parent = nullptr);
    ~CompletionPage() override;

    [[nodiscard]] QLabel* messageField() const;
    // How the update that brought the wizard here went.
    void setOutcome(const UpdateOutcome& outcome);
    void refresh() override;

private:
    std::unique_ptr<Ui::CompletionPage> ui_;
    UpdateOutcome outcome_;
};

} // namespace tov

#pragma once

#include "app/UpgradeViewController.h"
#include "link/Status.h"

#include <memory>

class QLabel;

namespace Ui {
class UpgradeS1View;
}

namespace tov {

class DeviceId;

// The step-1 page: asks the user to connect the printer, and runs the printer check that
// decides whether the wizard may go on to step 2.
class UpgradeS1ViewController final : public UpgradeViewController {
    Q_OBJECT

public:
    UpgradeS1ViewController(AppController& app, MainWindowController& windowController);
    ~UpgradeS1ViewController() override;

    [[nodiscard]] QLabel* tovMessageField() const;

    // The printer check, on the calling (main) thread: fixes the update mode, finds and reads
    // the printer, judges its ROM mode and, with several ROM data files, picks the one that
    // fits. Leaves the device model (and the chosen ROM model) in the application controller.
    // Success when the wizard may go on to step 2.
    [[nodiscard]] Status canBecomeStep2();

    // Finds the one printer, reads its device ID and checks its ROM mode; the status goes to
    // errStat when it is given. Null on failure.
    [[nodiscard]] std::shared_ptr<DeviceId> tov_deviceModelWithErrStat(Status* errStat);

private:
    void awakeFromNib();

    std::unique_ptr<Ui::UpgradeS1View> ui_;
};

} // namespace tov

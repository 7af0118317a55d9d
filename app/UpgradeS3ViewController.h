#pragma once

#include "app/UpgradeViewController.h"

#include <cstdint>

class QLabel;

namespace Ui {
class UpgradeS3View;
}

namespace tov {

// The completion page: one closing message, chosen by how the printer was switched into its
// update mode.
class UpgradeS3ViewController final : public UpgradeViewController {
    Q_OBJECT

public:
    UpgradeS3ViewController(AppController& app, MainWindowController& windowController);
    ~UpgradeS3ViewController() override;

    [[nodiscard]] QLabel* tovMessageField() const;

    // The printer took the XML vendor command.
    [[nodiscard]] bool tovIsZAVI() const { return tovIsZAVI_; }
    void setTovIsZAVI(bool isZAVI) { tovIsZAVI_ = isZAVI; }
    // The ROM mode met at the mode shift: 1 the command was sent, 4 already in flush mode.
    [[nodiscard]] std::int32_t tovUpdateMode() const { return tovUpdateMode_; }
    void setTovUpdateMode(std::int32_t mode) { tovUpdateMode_ = mode; }

    void updateUI() override;

private:
    void awakeFromNib();

    std::unique_ptr<Ui::UpgradeS3View> ui_;
    bool tovIsZAVI_ = false;
    std::int32_t tovUpdateMode_ = 0;
};

} // namespace tov

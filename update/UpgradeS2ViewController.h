#pragma once

#include "app/UpgradeViewController.h"

#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QLabel;

namespace Ui {
class UpgradeS2View;
}

namespace tov {

class ProgressIndicator;

// The step-2 page: the printer, its current and new firmware versions, the send and write
// bars and the message line; it holds the progress state of step 2, which the update stages
// move. Main thread only, except where noted.
class UpgradeS2ViewController final : public UpgradeViewController {
    Q_OBJECT

public:
    UpgradeS2ViewController(AppController& app, MainWindowController& windowController);
    ~UpgradeS2ViewController() override;

    // One of the Step2Progress states; none only before the page is set up.
    [[nodiscard]] const std::optional<std::string>& tovProgressOfStep2() const { return tovProgressOfStep2_; }
    void setTovProgressOfStep2(std::optional<std::string_view> state);
    // Clock time of the last status poll; written and read by the stage thread that runs.
    [[nodiscard]] std::optional<double> tovPrevDate() const { return tovPrevDate_; }
    void setTovPrevDate(std::optional<double> date) { tovPrevDate_ = date; }
    // The repeating timer of the blinking message while the printer writes.
    [[nodiscard]] QTimer* tovWritingTimer() const { return tovWritingTimer_.get(); }
    void setTovWritingTimer(std::unique_ptr<QTimer> timer) { tovWritingTimer_ = std::move(timer); }

    [[nodiscard]] QLabel* tovPrinterNameLabel() const;
    [[nodiscard]] QLabel* tovPrinterNameField() const;
    [[nodiscard]] QLabel* tovCurrentVersionLabel() const;
    [[nodiscard]] QLabel* tovCurrentVersionField() const;
    [[nodiscard]] QLabel* tovNewVersionLabel() const;
    [[nodiscard]] QLabel* tovNewVersionField() const;
    [[nodiscard]] QLabel* tovIndicatorLabelMax() const;
    [[nodiscard]] QLabel* tovIndicatorLabelMin() const;
    [[nodiscard]] QLabel* tovSendLabel() const;
    [[nodiscard]] ProgressIndicator* tovSendIndicator() const;
    [[nodiscard]] QLabel* tovWriteLabel() const;
    [[nodiscard]] ProgressIndicator* tovWriteIndicator() const;
    [[nodiscard]] QLabel* tovMessageField() const;

    // Sets the captions and lays them out.
    void tov_updateControlUI();
    // Shows the message of the state and the printer's and ROM data's versions.
    void updateUI() override;

    // The start action of step 2.
    void shitfFRomMode();

signals:
    // The progress state has taken another value.
    void progressOfStep2Changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    // Keeps the value fields and bars clear of their captions and as wide as the page.
    void tov_layOutValueColumns(int captionRight, int barCaptionRight);

    std::unique_ptr<Ui::UpgradeS2View> ui_;
    // Where the description puts the value fields and the bars.
    int valueColumnX_ = 0;
    int barColumnX_ = 0;

    std::optional<std::string> tovProgressOfStep2_;
    std::optional<double> tovPrevDate_;
    long tovAnimationCount_ = 0;
    std::unique_ptr<QTimer> tovWritingTimer_;
};

} // namespace tov

#pragma once

#include "app/UpgradeViewController.h"
#include "link/Status.h"
#include "update/StageThread.h"

#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QLabel;

namespace Ui {
class UpgradeS2View;
}

namespace tov {

class Clock;
class ProgressIndicator;
class DeviceId;
class RomReader;
class RomFile;
class PrinterLink;
class UpdateInformation;

// The step-2 page: the printer, its current and new firmware versions, the send and write
// bars and the message line; it holds the progress state of step 2, which the update stages
// move. Main thread only, except where noted.
//
// The update runs in three stages, each on a worker thread of its own that the page owns (one
// at a time) and hands over on the main thread: the mode shift (UpgradeS2ModeShift.cpp), the
// ROM data sending (UpgradeS2RomSending.cpp) and the flash write wait (UpgradeS2FlashWait.cpp).
// A stage gets the information dictionary and is its only user while it runs; it moves the bars
// through calls run on the main thread while it waits, and posts its end there.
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
    // Counter of the blinking message while the printer writes, 0 to 9.
    [[nodiscard]] long tovAnimationCount() const { return tovAnimationCount_; }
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

    // The start action of step 2: switches the printer into flush mode, sends the ROM data and
    // waits while the printer writes it, ending in the window controller's end handler.
    void shitfFRomMode();

signals:
    // The progress state has taken another value.
    void progressOfStep2Changed();
    // The dictionary of an update goes to the window controller's end handler (main thread).
    void informationHandedOver(const std::shared_ptr<tov::UpdateInformation>& information);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Information = std::shared_ptr<UpdateInformation>;

    void awakeFromNib();

    // --- Mode shift.
    void tov_shiftFRomModeWithInformation(const Information& information);
    [[nodiscard]] Status tov_shiftFRomMode(UpdateInformation& information);
    [[nodiscard]] Status tov_zaviSendFRomCommandWithUSBModel(PrinterLink& sendReadModel);
    [[nodiscard]] Status tov_sendFRomCommandWithUSBModel(PrinterLink& sendReadModel);
    [[nodiscard]] Status tov_waitingWhileBusyStateWithDeviceModel(DeviceId& deviceModel,
                                                                  const RomFile& romModel,
                                                                  PrinterLink& sendReadModel,
                                                                  std::int32_t productID);
    [[nodiscard]] Status tov_checkDeviceChangeFlushModeWithDeviceModel(DeviceId& deviceModel,
                                                                       const RomFile& romModel,
                                                                       PrinterLink& sendReadModel,
                                                                       std::int32_t productID);
    void tov_endShiftModeWithInformation(const Information& information);
    // Hands the dictionary to the window controller's end handler.
    void tov_endUpdateWithInformation(const Information& information);

    // --- ROM data sending.
    void tov_sendRomDataWithInformation(const Information& information);
    // Sends the region of dataSize bytes from the offset, in blocks; 0 once it went out whole.
    [[nodiscard]] Status tov_sendRomDataWithEditor(const UpdateInformation& information, RomReader& editor,
                                                   std::uint64_t offset, std::uint64_t dataSize);
    void tov_endRomSendingWithInformation(const Information& information);
    void tov_startRomWritingWithInformation(const Information& information);
    void tov_updateSendIndicatorWithSendPercentage(std::optional<float> percentage);

    // --- Flash write wait.
    void tov_flushRomDataWithInformation(const Information& information);
    [[nodiscard]] Status tov_flushRomData(const UpdateInformation& information);
    void tov_endFlushRomDataWithInformation(const Information& information);
    void tov_updateWriteIndicatorWithSendPercentage(std::optional<float> percentage);
    void tov_finishUpdateWriteIndicator();
    void tov_writingMessageAnimation();

    // Keeps the value fields and bars clear of their captions and as wide as the page.
    void tov_layOutValueColumns(int captionRight, int barCaptionRight);

    std::unique_ptr<Ui::UpgradeS2View> ui_;
    // Every wait and time reading of the stages.
    const Clock& clock_;
    // Where the description puts the value fields and the bars.
    int valueColumnX_ = 0;
    int barColumnX_ = 0;

    std::optional<std::string> tovProgressOfStep2_;
    std::optional<double> tovPrevDate_;
    long tovAnimationCount_ = 0;
    std::unique_ptr<QTimer> tovWritingTimer_;
    // The running stage, if any; stopped and joined before anything above goes.
    StageThread stageThread_;
};

} // namespace tov

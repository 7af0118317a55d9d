#pragma once

#include "app/WizardPage.h"
#include "link/UsbBackend.h"
#include "qtcore/LogCapture.h"
#include "qtcore/QtUpdateHost.h"
#include "update/FirmwareUpdate.h"
#include "update/UpdateObserver.h"
#include "update/UpdatePlan.h"

#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>

class QLabel;

namespace Ui {
class UpdatePage;
}

namespace tov {

class Clock;
class PercentBar;

// Step 2: the printer, its current and new firmware versions, the send and write bars and the
// message line; Start runs the firmware update that it shows, as the update's observer, keeps
// the update's log lines and adds the attempt to the history. Main thread only.
class UpdatePage final : public WizardPage, public UpdateObserver {
    Q_OBJECT

public:
    // The plan is the front end's: the page shows it, starts the update from it and writes back
    // the printer's device ID as the update reads it. Without a history file no history is kept.
    UpdatePage(UpdatePlan& plan, UsbBackend& usb, const Clock& clock,
               std::optional<std::filesystem::path> historyFile = std::nullopt, QWidget* parent = nullptr);
    ~UpdatePage() override;

    // The update's state as it last told the page.
    [[nodiscard]] ProgressState state() const { return state_; }
    // The info and warning lines logged from Start to the end of the last update.
    [[nodiscard]] const QStringList& lastUpdateLog() const { return lastUpdateLog_; }
    // Start: switches the printer into its update mode, sends the ROM data and waits while the
    // printer writes them; ends in updateEnded. Only from the Default state.
    void startUpdate();

    // Shows the message of the state and the printer's and ROM data's versions.
    void refresh() override;

    [[nodiscard]] QLabel* printerNameLabel() const;
    [[nodiscard]] QLabel* printerNameField() const;
    [[nodiscard]] QLabel* currentVersionLabel() const;
    [[nodiscard]] QLabel* currentVersionField() const;
    [[nodiscard]] QLabel* newVersionLabel() const;
    [[nodiscard]] QLabel* newVersionField() const;
    [[nodiscard]] QLabel* barMinimumLabel() const;
    [[nodiscard]] QLabel* barMaximumLabel() const;
    [[nodiscard]] QLabel* sendLabel() const;
    [[nodiscard]] PercentBar* sendBar() const;
    [[nodiscard]] QLabel* writeLabel() const;
    [[nodiscard]] PercentBar* writeBar() const;
    [[nodiscard]] QLabel* messageField() const;

signals:
    void stateChanged(tov::ProgressState state);
    // The update has ended (its final state is set), or could not start.
    void finished(const tov::UpdateOutcome& outcome);

public:
    // What the update tells the page.
    void progressStateChanged(ProgressState state) override;
    void sendBarMoved(float percent) override;
    void writeBarMoved(float percent, bool drawNow) override;
    void writingMessageBlinked(bool shown) override;
    void printerRead(const DeviceId& printer) override;
    void updateEnded(const UpdateOutcome& outcome) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The captions follow a change of the string tables.
    void changeEvent(QEvent* event) override;

private:
    // Adds the ended attempt to the history file, if there is one.
    void recordInHistory(const UpdateOutcome& outcome) const;
    // Gives the captions their texts and lines them up.
    void layOutCaptions();
    // Keeps the value fields and bars clear of their captions and as wide as the page.
    void layOutValueColumns(int captionRight, int barCaptionRight);

    std::unique_ptr<Ui::UpdatePage> ui_;
    UpdatePlan& plan_;
    const std::optional<std::filesystem::path> historyFile_;
    ProgressState state_ = ProgressState::Default;
    // While an update runs.
    std::optional<LogCapture> capture_;
    QStringList lastUpdateLog_;
    // Where the description puts the value fields and the bars.
    int valueColumnX_ = 0;
    int barColumnX_ = 0;
    QtUpdateHost host_;
    // Last, so that a running update stops before the widgets it shows go.
    FirmwareUpdate update_;
};

} // namespace tov

#pragma once

#include "app/AlertTable.h"
#include "app/SheetAlerts.h"
#include "link/Status.h"

#include <QColor>
#include <QFont>
#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QGroupBox;
class QLabel;
class QPushButton;

namespace Ui {
class MainWindow;
}

namespace tov {

class AppController;
class RomFile;
class UpdateInformation;
class UpgradeS1ViewController;
class UpgradeS2ViewController;
class UpgradeS3ViewController;
class UpgradeViewController;

// Font and colour of a step title or step description.
struct TextAttribute {
    QFont font;
    QColor color;
};

// The record of the alert on screen: what its default button leads to.
struct AlertRecord {
    AlertType alertType = AlertType::Notice;
};

// The program's only window: a three-step wizard with the step list, the page of the
// current step and the Cancel, Back and forward buttons; it also shows every alert and takes
// the end of an update. Main thread only.
class MainWindowController final : public QMainWindow {
    Q_OBJECT

public:
    // Loads the window from its description and sets it up on step 1.
    explicit MainWindowController(AppController& app);
    ~MainWindowController() override;

    // Shows the window; the first time, runs the start-up tests (ROM data, system version).
    void showWindow();
    // Stores the window's frame for the next start.
    void saveFrame() const;

    [[nodiscard]] UpgradeS1ViewController& tovUpgradeS1ViewController() const {
        return *tovUpgradeS1ViewController_;
    }
    [[nodiscard]] UpgradeS2ViewController& tovUpgradeS2ViewController() const {
        return *tovUpgradeS2ViewController_;
    }
    [[nodiscard]] UpgradeS3ViewController& tovUpgradeS3ViewController() const {
        return *tovUpgradeS3ViewController_;
    }
    [[nodiscard]] QWidget* tovUpgradeView() const;
    [[nodiscard]] QPushButton* tovPreviousButton() const;
    [[nodiscard]] QPushButton* tovNextButton() const;
    [[nodiscard]] QPushButton* tovCancelButton() const;
    [[nodiscard]] QGroupBox* tovStepBox(int step) const;
    [[nodiscard]] QLabel* tovStepField(int step) const;

    // The page whose view is in the page area; null before the first page is shown.
    [[nodiscard]] UpgradeViewController* tovCurrentViewController() const {
        return tovCurrentViewController_;
    }
    void setTovCurrentViewController(UpgradeViewController* page) { tovCurrentViewController_ = page; }
    [[nodiscard]] const std::optional<AlertRecord>& tovAlertInfo() const { return tovAlertInfo_; }
    void setTovAlertInfo(std::optional<AlertRecord> record) { tovAlertInfo_ = record; }
    // The current step, 1 to 3; setting it refreshes nothing.
    [[nodiscard]] long tovUpgradeStep() const { return tovUpgradeStep_; }
    void setTovUpgradeStep(long step) { tovUpgradeStep_ = step; }

    [[nodiscard]] const TextAttribute& tovBlackTitleAttribute() const { return tovBlackTitleAttribute_; }
    void setTovBlackTitleAttribute(const TextAttribute& attribute) { tovBlackTitleAttribute_ = attribute; }
    [[nodiscard]] const TextAttribute& tovGrayTitleAttribute() const { return tovGrayTitleAttribute_; }
    void setTovGrayTitleAttribute(const TextAttribute& attribute) { tovGrayTitleAttribute_ = attribute; }
    [[nodiscard]] const TextAttribute& tovBlackTextAttribute() const { return tovBlackTextAttribute_; }
    void setTovBlackTextAttribute(const TextAttribute& attribute) { tovBlackTextAttribute_ = attribute; }
    [[nodiscard]] const TextAttribute& tovGrayTextAttribute() const { return tovGrayTextAttribute_; }
    void setTovGrayTextAttribute(const TextAttribute& attribute) { tovGrayTextAttribute_ = attribute; }

    // Puts the page of the step into the page area (the recorded step is the one being left)
    // and makes it current; changes neither the step nor anything shown.
    UpgradeViewController& changeViewControllerWithStep(long step);
    void tov_prepareStepAttribute();
    // Titles the three buttons for the step and lays them out.
    void tov_updateButtonFrame();
    // Enables the buttons for the step and progress state, lays out buttons and step list.
    void updateUI();
    // Writes the step list, the current step in black and the others in gray.
    void updateStepBox();

    void nextButtonDidClicked();
    void previousButtonDidClicked();
    void cancelButtonDidClicked();

    // The checked model of a ROM data file, or null when it fails the check.
    [[nodiscard]] std::shared_ptr<RomFile>
    romModelWithRomPath(const std::optional<std::string>& path) const;

    [[nodiscard]] bool tov_getOSVersionMajor(std::int32_t* major, std::int32_t* minor,
                                             std::int32_t* bugfix) const;
    [[nodiscard]] bool tov_isSupportedSystem() const;

    // Shows the alert of the table for the status met in the step.
    void tov_showAlertWithErr(Status errStat, long upgradeStep);
    // After an alert: what its type says, then the record is cleared.
    void tov_alertDidEnd(int returnCode);
    // The end of an update, on the main thread: success moves on to step 3, failure shows
    // the alert for the status.
    void endRomWriteWithInformation(const std::shared_ptr<UpdateInformation>& information);

    [[nodiscard]] const SheetAlerts& sheetAlerts() const { return sheetAlerts_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void awakeFromNib();
    void windowDidLoad();
    void tov_beginAlert(const AlertChoice& choice, std::optional<QString> secondButtonTitle);
    [[nodiscard]] bool tov_versionGate() const;

    AppController& app_;
    std::unique_ptr<Ui::MainWindow> ui_;
    SheetAlerts sheetAlerts_{*this};
    std::unique_ptr<UpgradeS1ViewController> tovUpgradeS1ViewController_;
    std::unique_ptr<UpgradeS2ViewController> tovUpgradeS2ViewController_;
    std::unique_ptr<UpgradeS3ViewController> tovUpgradeS3ViewController_;
    UpgradeViewController* tovCurrentViewController_ = nullptr;
    std::optional<AlertRecord> tovAlertInfo_;
    long tovUpgradeStep_ = 1;
    TextAttribute tovBlackTitleAttribute_;
    TextAttribute tovGrayTitleAttribute_;
    TextAttribute tovBlackTextAttribute_;
    TextAttribute tovGrayTextAttribute_;
    bool hasLoaded_ = false;
};

} // namespace tov

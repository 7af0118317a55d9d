#pragma once

#include "app/WindowAlerts.h"
#include "link/Status.h"
#include "update/Alert.h"
#include "update/UpdateObserver.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QMainWindow>
#include <memory>
#include <optional>

class QGroupBox;
class QLabel;
class QPushButton;

namespace Ui {
class WizardWindow;
}

namespace tov {

class CompletionPage;
class PrinterCheckPage;
class UpdatePage;
class WizardApp;
class WizardPage;

// Font and colour of a step's title or description in the step list.
struct TextAttribute {
    QFont font;
    QColor color;
};

// The program's only window: a wizard of three steps with the step list, the page of the current
// step and the Cancel, Back and forward buttons; it shows every alert and takes the end of an
// update. Main thread only.
class WizardWindow final : public QMainWindow {
    Q_OBJECT

public:
    // Sets the window up on step 1 with the start-up ROM data file of the data folder.
    explicit WizardWindow(WizardApp& app);
    ~WizardWindow() override;

    // Shows the window; the first time, runs the start-up checks (ROM data, system version).
    void showWindow();
    // Keeps the window's frame for the next start.
    void saveFrame() const;

    // The current step, 1 to 3.
    [[nodiscard]] int step() const { return step_; }
    [[nodiscard]] PrinterCheckPage& printerCheckPage() const { return *printerCheckPage_; }
    [[nodiscard]] UpdatePage& updatePage() const { return *updatePage_; }
    [[nodiscard]] CompletionPage& completionPage() const { return *completionPage_; }
    // The page in the page area.
    [[nodiscard]] WizardPage& currentPage() const { return *currentPage_; }
    [[nodiscard]] QWidget* pageArea() const;
    [[nodiscard]] QPushButton* backButton() const;
    [[nodiscard]] QPushButton* nextButton() const;
    [[nodiscard]] QPushButton* cancelButton() const;
    [[nodiscard]] QGroupBox* stepBox(int step) const;
    [[nodiscard]] QLabel* stepField(int step) const;
    // The step list's attributes: the current step's title and text, and the others'.
    [[nodiscard]] const TextAttribute& currentTitleAttribute() const { return currentTitle_; }
    [[nodiscard]] const TextAttribute& otherTitleAttribute() const { return otherTitle_; }
    [[nodiscard]] const TextAttribute& currentTextAttribute() const { return currentText_; }
    [[nodiscard]] const TextAttribute& otherTextAttribute() const { return otherText_; }

    [[nodiscard]] const WindowAlerts& alerts() const { return alerts_; }
    // What the default button of the alert on screen leads to; none without an alert.
    [[nodiscard]] std::optional<AlertKind> shownAlertKind() const { return shownAlertKind_; }
    // Shows the alert for the status met in the step, with the details behind it, if any.
    void showAlert(Status status, int step, const QString& details = {});

    // Enables the buttons for the step and the update's state, titles and lays them out, and
    // writes the step list.
    void refresh();

    void goForward();
    void goBack();
    void cancel();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the step's page into the page area and makes the step current; shows nothing.
    void showStep(int step);
    // A click of Next or Back brought the step.
    void noteClickedToStep();
    void setUpStepAttributes();
    void titleButtons();
    void writeStepList();
    void runStartUpChecks();
    void beginAlert(const Alert& alert, std::optional<QString> secondButtonTitle,
                    const QString& details = {});
    void alertEnded(int returnCode);
    // The end of an update: success moves on to step 3, failure shows the alert for the status.
    void updateEnded(const UpdateOutcome& outcome);

    WizardApp& app_;
    std::unique_ptr<Ui::WizardWindow> ui_;
    WindowAlerts alerts_{*this};
    std::unique_ptr<PrinterCheckPage> printerCheckPage_;
    std::unique_ptr<UpdatePage> updatePage_;
    std::unique_ptr<CompletionPage> completionPage_;
    WizardPage* currentPage_ = nullptr;
    std::optional<AlertKind> shownAlertKind_;
    int step_ = 1;
    TextAttribute currentTitle_;
    TextAttribute otherTitle_;
    TextAttribute currentText_;
    TextAttribute otherText_;
    bool hasBeenShown_ = false;
    // The step that a click brought last, and since when: the second click of a double-click must
    // not act on that page.
    int clickedToStep_ = 0;
    QElapsedTimer sinceClickedToStep_;
};

} // namespace tov

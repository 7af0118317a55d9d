#pragma once

#include "link/Clock.h"
#include "sim/VirtualUsbBus.h"
#include "sim/scenario/ScenarioLoader.h"
#include "tools/wizard-driver/DriverScenario.h"
#include "tools/wizard-driver/RunOutcome.h"
#include "tools/wizard-driver/TranscriptBeeper.h"
#include "tools/wizard-driver/WizardView.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {
class WizardApp;
class WizardWindow;
class UsbBackend;
} // namespace tov

namespace tov::driver {

class DriverApplication;

// One run of a scenario: the real wizard on a scaled clock, a fresh data folder and the
// scenario's printers. After every event the main thread has handled it prints what changed in
// the window, answers an alert that is up, and otherwise runs the next step once its moment
// has come, until the program ends, the steps are done and the wizard is idle, or the time
// limit passes.
class ScenarioRun final : public QObject {
    Q_OBJECT

public:
    // printerRecord: the record file of the printer played outside the driver, on "libusb".
    ScenarioRun(const DriverScenario& scenario, double clockFactor,
                std::optional<std::filesystem::path> printerRecord, Transcript& transcript);
    ~ScenarioRun() override;

    // Makes the data folder beside a place for the window's saved frame; the reason when it
    // can't be made.
    [[nodiscard]] std::optional<std::string> prepare();
    // Runs the wizard until the run ends, then reports what reached the printers.
    [[nodiscard]] RunOutcome run(DriverApplication& application);

private:
    [[nodiscard]] WizardWindow& window() const;
    [[nodiscard]] QMessageBox* visibleAlert() const;
    // No alert, and no update stage at work.
    [[nodiscard]] bool idle() const;
    [[nodiscard]] bool momentHasCome(const DriverStep& step) const;

    // After each event: what changed, then alerts and steps.
    void watch();
    // Does the one thing that is due (an answer, a step, the end); false when nothing more is
    // due before the next event.
    bool act();
    void observe();
    void answer(QMessageBox& alert);
    void perform(const DriverStep& step);
    void press(const PressAction& action);
    void requestQuit(const std::string& what, const std::function<void()>& request);
    void plug(std::size_t printer);
    void unplug(std::size_t printer);
    void hold(std::size_t printer);
    void writeFile(const RomFilePlan& file);
    void end(RunEnd end);
    [[nodiscard]] RunOutcome outcome() const;

    [[nodiscard]] std::vector<PrinterOutcome>
    printerOutcomes(const std::optional<std::filesystem::path>& romFile) const;

    const DriverScenario& scenario_;
    const std::optional<std::filesystem::path> printerRecord_;
    Transcript& transcript_;
    ScaledClock clock_;
    VirtualUsbBus bus_{clock_};
    // Per printer of the scenario, once plugged in.
    std::vector<std::optional<ScenarioPrinter>> printers_;
    std::unique_ptr<UsbBackend> usb_;
    TranscriptBeeper beeper_{transcript_};
    QTemporaryDir folder_;
    std::filesystem::path dataFolder_;
    // Last, so that the wizard and its update stages go before the printers and the platform.
    std::unique_ptr<WizardApp> app_;

    QTimer limitTimer_;
    QTimer waitTimer_;
    std::optional<WizardView> shown_;
    std::optional<std::string> lastAlert_;
    // The alert a Cancel press brought up, and the title that answers it.
    QPointer<QMessageBox> confirmation_;
    std::string confirmationAnswer_;
    std::size_t nextStep_ = 0;
    std::optional<std::size_t> waitedStep_;
    bool terminated_ = false;
    std::optional<RunEnd> end_;
};

} // namespace tov::driver

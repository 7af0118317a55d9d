#pragma once

#include "app/Beeper.h"
#include "app/UpdatePage.h"
#include "app/WizardApp.h"
#include "app/WizardWindow.h"
#include "link/Clock.h"
#include "sim/VirtualUsbBackend.h"
#include "sim/VirtualUsbBus.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace tov {

class CountingBeeper final : public Beeper {
public:
    void beep() override { ++count; }
    int count = 0;
};

// A wizard on the virtual printer bus, a scaled clock, a data folder of its own and a
// counting beeper. start() opens the window as the program does.
class WizardFixture : public testing::Test {
protected:
    void TearDown() override;

    // Writes a valid ROM data file below the data folder.
    void writeRomFile(const std::string& relativePath, std::uint32_t productID, const std::string& version,
                      std::uint32_t flushTime = 60);
    // Plugs in a printer of our maker in the given state.
    std::shared_ptr<VirtualPrinter> attachPrinter(std::uint16_t productID, const std::string& status = "10",
                                                  const std::string& version = "1.000A",
                                                  const std::string& model = "Inkjet 500");

    // Creates the application with the environment; start() also opens its window.
    WizardApp& createApp();
    WizardApp& start();
    // From step 1 of a started wizard through the printer check, with a printer of ours ready
    // under the product ID of the data folder's file.
    void goToStepTwo(const std::string& printerVersion = "1.000A");
    // On to step 3 as an update that ended so, then the notice is dismissed.
    void goToStepThree(const UpdateOutcome& outcome = {});
    // The update page as the update in the given state would leave it.
    void enterState(ProgressState state) const { updatePage().progressStateChanged(state); }

    [[nodiscard]] WizardWindow& window() const { return *app->window(); }
    [[nodiscard]] UpdatePage& updatePage() const { return window().updatePage(); }
    // The alert on screen, or null.
    [[nodiscard]] QMessageBox* alert() const { return window().alerts().visibleAlert(); }
    // The message of the alert on screen must be the text of the key.
    void expectAlert(const char* key) const;
    void pressAlertDefault() const;
    void pressAlertSecond() const;
    // Serves the window's pending events.
    static void serveEvents();

    ScaledClock clock{1000.0};
    VirtualUsbBus bus{clock};
    VirtualUsbBackend usb{bus};
    CountingBeeper beeper;
    QTemporaryDir dataFolder;
    std::optional<SystemVersion> systemVersion = SystemVersion{6, 1, 0};
    // None: the wizard keeps no history.
    std::optional<std::filesystem::path> historyFile;
    std::unique_ptr<WizardApp> app;
    std::unique_ptr<QSignalSpy> terminations;
    // The printer that goToStepTwo plugs in.
    std::shared_ptr<VirtualPrinter> stepTwoPrinter;
};

} // namespace tov

#pragma once

#include "app/AppController.h"
#include "app/Beeper.h"
#include "app/MainWindowController.h"
#include "link/Clock.h"
#include "sim/VirtualUsbBackend.h"
#include "sim/VirtualUsbBus.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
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

    // Creates the application controller with the environment; start() also runs its start-up.
    AppController& createApp();
    AppController& start();

    [[nodiscard]] MainWindowController& window() const { return *app->tovMainWindowController(); }
    // The alert on screen, or null.
    [[nodiscard]] QMessageBox* alert() const { return window().sheetAlerts().visibleAlert(); }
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
    std::unique_ptr<AppController> app;
    std::unique_ptr<QSignalSpy> terminations;
};

} // namespace tov

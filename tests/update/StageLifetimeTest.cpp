/*
 * Tests how the wizard behaves toward quitting and teardown while an update runs on a paced
 * simulated printer. One test tries to quit in each busy state of the update and expects each
 * attempt to be refused with beeps. The other test destroys the application at five points inside
 * the stages and then checks that every USB handle and printer claim was released.
 */
#include "StageFixture.h"
#include "app/ProgressIndicator.h"
#include "update/Step2Progress.h"
#include "update/UpgradeS2ViewController.h"

#include <QPushButton>
#include <set>

namespace tov {
namespace {

using namespace Step2Progress;

class StageLifetimeTest : public StageFixture {
protected:
    // 10000 bytes at 500 bytes per second takes 20 s of clock to send, which leaves passes in
    // which the sending state can be seen.
    static FirmwareUpdateSettings pacedSettings() {
        FirmwareUpdateSettings settings = updateSettings();
        settings.bytesPerSecond = kDataSize / 20.0;
        return settings;
    }
};

TEST_F(StageLifetimeTest, QuitIsRefusedWhileThePrinterIsBeingChanged) {
    writeRom("fw.dat");
    attachUpdatingPrinter(pacedSettings());
    passStepOne();
    std::set<std::string> asked;
    runUpdate([&] {
        const std::string current = state().value_or("");
        // The set lets each busy state be tested once, on the first pass that sees it.
        if ((current == Preparation || current == RomSending || current == RomWriting) &&
            asked.insert(current).second) {
            SCOPED_TRACE(current);
            // Both terminate and close are tried. Together they must beep twice, leave the window
            // shown and end nothing.
            const int beeps = beeper.count;
            EXPECT_FALSE(app->terminate());
            window().close();
            EXPECT_TRUE(window().isVisible());
            EXPECT_EQ(beeper.count - beeps, 2);
            EXPECT_EQ(terminations->count(), 0);
        }
    });
    // Every busy state must have been seen, which shows the paced run lingered long enough in each
    // one.
    EXPECT_EQ(asked, (std::set<std::string>{std::string(Preparation), std::string(RomSending),
                                            std::string(RomWriting)}));
    EXPECT_EQ(handedOverStatus(), Status::Success);
    pressAlertDefault();
    // After the success alert, the Next button ends the program, and that ending is the only
    // termination counted.
    window().tovNextButton()->click(); // End
    EXPECT_EQ(terminations->count(), 1);
}

// A page that goes while a stage runs (the program itself never lets that happen) stops the
// stage and joins it: nothing hangs, and the printer is let go.
TEST_F(StageLifetimeTest, ThePageGoingInTheMiddleOfAStageStopsItAndLetsThePrinterGo) {
    // Each row gives the printer settings, the status the printer reports, and the condition at
    // which the application is destroyed.
    const struct {
        const char* what;
        FirmwareUpdateSettings settings;
        std::optional<std::string> status;
        std::function<bool()> goneWhen;
    } rows[] = {
        {"in the busy wait", updateSettings(), "30",
         [this] { return protocol->deviceIdReads().size() >= 5; }},
        {"in the flush-mode check",
         [] {
             FirmwareUpdateSettings settings = updateSettings();
             // The printer never returns after the shift, so the stage is still checking when the
             // first command has been recorded.
             settings.shiftReturn = ShiftReturn::Never;
             return settings;
         }(),
         std::nullopt, [this] { return !protocol->record().commandNames().empty(); }},
        {"while sending", pacedSettings(), std::nullopt,
         [this] { return page().tovSendIndicator()->doubleValue() > 0.0; }},
        {"in the pause after sending", updateSettings(), std::nullopt,
         [this, sent = std::optional<double>()]() mutable {
             if (!sent && page().tovSendIndicator()->doubleValue() == 100.0) {
                 sent = clock.now();
             }
             return sent && clock.now() - *sent >= 2.0;
         }},
        {"while the printer writes", updateSettings(), std::nullopt,
         [this] { return page().tovWriteIndicator()->doubleValue() > 0.0; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        writeRom("fw.dat");
        attachUpdatingPrinter(row.settings);
        protocol->showStatus(row.status);
        passStepOne();
        window().tovNextButton()->click();
        serveUntil(row.goneWhen);
        // If an alert is already up, the stages had finished before the application was destroyed,
        // and the row would test nothing.
        EXPECT_EQ(alert(), nullptr) << "the update ended before the page went";

        // Destroying the application takes the page with it while the stage is still running; the
        // events served next let the stage finish stopping.
        app.reset();
        serveEvents();
        expectNothingHeld();

        // Each row repeats the setup, so the fixture is torn down and the printer detached before
        // the next row attaches a new one.
        TearDown();
        bus.detach(printer);
    }
}

} // namespace
} // namespace tov

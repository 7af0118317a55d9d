/*
 * Runs the wizard window through its alerts with WizardFixture. Each test starts the program on a
 * prepared ROM file, raises alerts through tov_showAlertWithErr or the Cancel button, presses a
 * button, and then checks the recorded alert info, the message box, the termination count and the
 * window. Tests that loop over rows call start() and TearDown() once per row, so each row begins
 * with a fresh window.
 */
#include "WizardFixture.h"
#include "app/Localization.h"
#include "update/Step2Progress.h"
#include "update/UpgradeS2ViewController.h"

#include <QPushButton>
#include <QTest>
#include <filesystem>

namespace tov {
namespace {

class AlertsTest : public WizardFixture {
protected:
    // Writes the ROM data file each test starts with; the start-up test removes it and writes it
    // again per row.
    void SetUp() override { writeRomFile(kRomFile, 0x1234, "1.20A"); }

    static constexpr const char* kRomFile = "fw.dat";
};

// A notice only closes, a fatal alert ends the program, a confirmed Cancel ends it and hides the
// window, and a Cancel taken back leaves everything as it was.
TEST_F(AlertsTest, WhatEachTypeDoesAfterItsButton) {
    const struct {
        const char* what;
        std::function<void(MainWindowController&)> show;
        AlertType type;
        // Whether the row presses the second button instead of the default one.
        bool pressSecond;
        bool ends;
    } rows[] = {
        {"notice", [](MainWindowController& w) { w.tov_showAlertWithErr(Status::PrinterNotFound, 1); },
         AlertType::Notice, false, false},
        {"fatal", [](MainWindowController& w) { w.tov_showAlertWithErr(Status::UnsupportedSystem, 1); },
         AlertType::Fatal, false, true},
        {"Cancel confirmed", [](MainWindowController& w) { w.cancelButtonDidClicked(); },
         AlertType::CancelConfirmation, false, true},
        {"Cancel taken back", [](MainWindowController& w) { w.cancelButtonDidClicked(); },
         AlertType::CancelConfirmation, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        start();
        row.show(window());
        ASSERT_TRUE(window().tovAlertInfo().has_value());
        EXPECT_EQ(window().tovAlertInfo()->alertType, row.type);
        if (row.pressSecond) {
            pressAlertSecond();
        } else {
            pressAlertDefault();
        }
        // Pressing either button clears the alert info.
        EXPECT_FALSE(window().tovAlertInfo().has_value());
        EXPECT_EQ(terminations->count(), row.ends ? 1 : 0);
        // Only a confirmed Cancel hides the window; a fatal alert ends the program while the
        // window stays visible.
        EXPECT_EQ(window().isVisible(), !(row.ends && row.type == AlertType::CancelConfirmation));
        // None of these alerts sounds the beeper.
        EXPECT_EQ(beeper.count, 0);
        // Ends the row so the next start() builds a new window.
        TearDown();
    }
}

TEST_F(AlertsTest, CancelAsksWithOkAndCancel) {
    start();
    window().cancelButtonDidClicked();
    expectAlert("Error_010");
    // The second button is the one the other tests press to take the Cancel back.
    ASSERT_EQ(alert()->buttons().size(), 2);
    EXPECT_EQ(alert()->defaultButton()->text(), localized("Button_OK"));
    EXPECT_EQ(alert()->icon(), QMessageBox::Warning);
    EXPECT_EQ(alert()->windowModality(), Qt::WindowModal);
}

TEST_F(AlertsTest, StepOneAlertsCarryTheirOwnOkAndLaterOnesTheToolkits) {
    start();
    window().tov_showAlertWithErr(Status::SeveralPrinters, 1);
    expectAlert("Error_004");
    // Step 1 alerts build their own OK button from the "Button_OK" text instead of using the
    // standard Ok button.
    EXPECT_EQ(alert()->button(QMessageBox::Ok), nullptr);
    EXPECT_EQ(alert()->defaultButton()->text(), localized("Button_OK"));
    pressAlertDefault();

    // Sets the step 2 progress so that the transfer failure maps to Error_008, a critical alert
    // with the toolkit's Ok as default.
    window().tovUpgradeS2ViewController().setTovProgressOfStep2(Step2Progress::RomSendingInterruption);
    window().tov_showAlertWithErr(Status::TransferFailed, 2);
    expectAlert("Error_008");
    EXPECT_EQ(alert()->defaultButton(), alert()->button(QMessageBox::Ok));
    EXPECT_EQ(alert()->icon(), QMessageBox::Critical);
}

// While one alert is up, a second waits. It is shown once the first is pressed and keeps its own
// type, so only the second, fatal one ends the program.
TEST_F(AlertsTest, AnAlertWaitingBehindAnotherKeepsItsOwnType) {
    start();
    window().tov_showAlertWithErr(Status::PrinterNotFound, 1);
    window().tov_showAlertWithErr(Status::RomDataUnfit, 1);
    expectAlert("Error_003");
    EXPECT_EQ(window().tovAlertInfo()->alertType, AlertType::Notice);
    pressAlertDefault();
    EXPECT_EQ(terminations->count(), 0);
    expectAlert("Error_007");
    EXPECT_EQ(window().tovAlertInfo()->alertType, AlertType::Fatal);
    pressAlertDefault();
    EXPECT_EQ(terminations->count(), 1);
    EXPECT_EQ(alert(), nullptr);
}

// Versions 2.6.32 and 6.1.0 pass, while 2.6.31, 2.4.0 and an unknown version raise Error_001.
// Missing ROM data raises Error_007, and when both checks fail the ROM data alert comes first.
TEST_F(AlertsTest, StartUpTestsReportMissingRomDataAndAnOldSystem) {
    const struct {
        const char* what;
        bool romData;
        std::optional<SystemVersion> system;
        std::vector<const char*> alerts;
    } rows[] = {
        {"all well", true, SystemVersion{2, 6, 32}, {}},
        {"no ROM data", false, SystemVersion{6, 1, 0}, {"Error_007"}},
        {"old system", true, SystemVersion{2, 6, 31}, {"Error_001"}},
        {"unknown system", true, std::nullopt, {"Error_001"}},
        {"both, ROM data first", false, SystemVersion{2, 4, 0}, {"Error_007", "Error_001"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (!row.romData) {
            // Removes the file SetUp wrote from the fixture's data folder.
            std::filesystem::remove(std::filesystem::path(dataFolder.path().toStdString()) / kRomFile);
        }
        systemVersion = row.system;
        start();
        for (const char* key : row.alerts) {
            expectAlert(key);
            EXPECT_EQ(window().tovAlertInfo()->alertType, AlertType::Fatal);
            EXPECT_EQ(alert()->defaultButton()->text(), localized("Button_OK"));
            // The program ends on the first; the second may still be waiting.
            alert()->defaultButton()->click();
        }
        EXPECT_EQ(alert(), nullptr);
        // Each fatal alert pressed counts one termination, so a row with two alerts expects two.
        EXPECT_EQ(terminations->count(), static_cast<qsizetype>(row.alerts.size()));
        // The ROM model exists only when the ROM data file was there at start.
        EXPECT_EQ(app->tovRomModel() != nullptr, row.romData);
        TearDown();
        // SetUp runs once per test, so the file is written again for the rows that follow.
        if (!row.romData) {
            writeRomFile(kRomFile, 0x1234, "1.20A");
        }
    }
}

// With focus on Next, Return opens the Cancel confirmation on steps 1 and 2. The second button
// takes it back, so the program never ends.
TEST_F(AlertsTest, ReturnPressesCancel) {
    start();
    for (const long step : {1L, 2L, 3L}) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        window().activateWindow();
        // Key clicks go to the active window, so the test waits until it is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        window().setTovUpgradeStep(step);
        window().updateUI();
        window().tovNextButton()->setFocus();
        QTest::keyClick(&window(), Qt::Key_Return);
        // Lets the key's queued events run before checking for an alert.
        QTest::qWait(0);
        serveEvents();
        if (step == 3) {
            EXPECT_EQ(alert(), nullptr); // Cancel is disabled on step 3
        } else {
            expectAlert("Error_010");
            pressAlertSecond();
        }
    }
    EXPECT_EQ(terminations->count(), 0);
}

} // namespace
} // namespace tov

// What the window keeps for whoever has to find out what happened: the details behind the alert
// of a failed update, the history of updates and its window.
#include "WizardFixture.h"
#include "app/HistoryDialog.h"
#include "app/Localization.h"
#include "app/MenuTags.h"
#include "qtcore/LogBridge.h"
#include "sim/FirmwareUpdateProtocol.h"
#include "update/UpdateHistory.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <fstream>

namespace tov {
namespace {

constexpr std::uint16_t kProductId = 0x1101;

class DiagnosticsTest : public WizardFixture {
protected:
    // Switches off every printer.* logging category for the test, so the details check below also
    // shows they do not depend on those rules, and points the fixture's history at a file in this
    // test's own folder.
    void SetUp() override {
        // The alert's details have the log lines whatever the categories let through; kept
        // quiet here.
        QLoggingCategory::setFilterRules(QStringLiteral("printer.*=false"));
        historyFile = historyPath;
    }
    void TearDown() override {
        // The base teardown runs first, and the filter rules are cleared after it, so tests that
        // run later see the default logging again.
        WizardFixture::TearDown();
        QLoggingCategory::setFilterRules(QString());
    }

    // A wizard with a history, on step 2 with a printer that takes an update with the settings.
    void startWithPrinter(FirmwareUpdateSettings settings) {
        // The ROM data is 1.20A and the printer on step two reports 1.10A, so the printer is older
        // and Start is enabled.
        writeRomFile("P-1.20A.dat", kProductId, "1.20A", 20);
        start();
        goToStepTwo("1.10A");
        // Set here after the caller's settings are passed in, so every update in this file expects
        // 10000 bytes; that is the "of 10000 bytes" in the messages and the bytesSent of a full
        // transfer.
        settings.expectedRomBytes = 10000;
        stepTwoPrinter->setProtocol(std::make_shared<FirmwareUpdateProtocol>(std::move(settings)));
    }

    // Presses Start and waits for the end of the update.
    void runUpdate() {
        // The spy exists before the click, so a finished signal sent during the click itself is
        // counted and the wait is skipped; otherwise it waits up to 20 seconds.
        QSignalSpy ended(&updatePage(), &UpdatePage::finished);
        window().nextButton()->click();
        ASSERT_TRUE(ended.count() > 0 || ended.wait(20000)) << "the update never ended";
        // Lets events queued at the end of the update be served before the test checks the alert
        // and the history.
        serveEvents();
    }

    // The bulk write stalls from 2 * 4096 = 8192 ROM bytes on, which is where the "8192 of 10000
    // bytes sent" in the alert and the 8192 bytesSent in the history come from.
    static FirmwareUpdateSettings failingTransfer() {
        FirmwareUpdateSettings settings;
        settings.faults = {
            BulkOutFault{.from = FaultTrigger::afterRomBytes(2 * 4096), .status = SimStatus::Stall}};
        return settings;
    }

    // Must be declared before historyPath, because members are initialised in declaration order
    // and historyPath reads stateFolder.path().
    QTemporaryDir stateFolder;
    const std::filesystem::path historyPath =
        std::filesystem::path(stateFolder.path().toStdString()) / "history.jsonl";
    LogBridge log;
};

// The details start with the status and the failed operation, then hold the log lines of this
// update, with info and warning lines but no debug lines.
TEST_F(DiagnosticsTest, TheAlertOfAFailedUpdateHasItsStatusOperationAndLogBehindIt) {
    startWithPrinter(failingTransfer());
    runUpdate();
    expectAlert("Error_008");

    const QString details = alert()->detailedText();
    EXPECT_TRUE(
        details.startsWith(QStringLiteral("Status: 0x900F TransferFailed\n"
                                          "While: sending the ROM data, 8192 of 10000 bytes sent: a bulk "
                                          "write failed\n\nLog of this update:\n")))
        << details.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral(" info update: update started: printer Inkjet 500")))
        << details.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral(" warning link: 3a5c:1101 (bus "))) << details.toStdString();
    EXPECT_TRUE(
        details.contains(QStringLiteral(" warning update: sending the ROM data, 8192 of 10000 bytes sent")))
        << details.toStdString();
    EXPECT_FALSE(details.contains(QStringLiteral(" debug "))) << "no debug lines in the details";
    // The alert itself is as it was: its text and its one answer.
    EXPECT_EQ(alert()->defaultButton()->text(), alert()->button(QMessageBox::Ok)->text());
    // QMessageBox adds a Show Details button when detailed text is set, so two buttons means OK
    // plus that one.
    EXPECT_EQ(alert()->buttons().size(), 2) << "OK and Show Details";
}

// Next on step one with no printer attached gives Error_003, and outside an update the details
// stay empty.
TEST_F(DiagnosticsTest, AnAlertOutsideAnUpdateHasNoDetails) {
    writeRomFile("P-1.20A.dat", kProductId, "1.20A");
    start();
    window().nextButton()->click();
    expectAlert("Error_003");
    EXPECT_EQ(alert()->detailedText(), QString());
}

TEST_F(DiagnosticsTest, TheHistoryReadsBackASuccessfulAndAFailedUpdate) {
    startWithPrinter({});
    runUpdate();
    ASSERT_EQ(window().step(), 3);
    pressAlertDefault();
    // The app is destroyed and the printer detached so the second startWithPrinter builds a fresh
    // window with a new printer; the history file in stateFolder outlives both.
    app.reset();
    bus.detach(stepTwoPrinter);

    startWithPrinter(failingTransfer());
    runUpdate();
    expectAlert("Error_008");

    const HistoryReading reading = UpdateHistory(historyPath).read();
    ASSERT_EQ(reading.records.size(), 2U) << reading.error;
    const UpdateRecord& succeeded = reading.records[0];
    EXPECT_EQ(succeeded.status, Status::Success);
    EXPECT_EQ(succeeded.state, "Step2Progress_RomSuccess");
    EXPECT_EQ(succeeded.printerModel, "Inkjet 500");
    EXPECT_EQ(succeeded.productId, kProductId);
    EXPECT_EQ(succeeded.serialNumber, "VP000001");
    EXPECT_EQ(succeeded.versionBefore, "1.10A");
    EXPECT_EQ(succeeded.versionAfter, "1.20A");
    EXPECT_EQ(succeeded.romFile, "P-1.20A.dat");
    EXPECT_EQ(succeeded.bytesSent, 10000U);
    // A SHA-256 written as hex has 64 characters, and both runs sent the same ROM file, so the
    // failed record carries the same hash.
    EXPECT_EQ(succeeded.romDataSha256->size(), 64U);
    const UpdateRecord& failed = reading.records[1];
    EXPECT_EQ(failed.status, Status::TransferFailed);
    EXPECT_EQ(failed.alert, "Error_008");
    EXPECT_EQ(failed.bytesSent, 8192U);
    EXPECT_EQ(failed.romDataSha256, succeeded.romDataSha256);
    EXPECT_EQ(failed.failedOperation, "sending the ROM data, 8192 of 10000 bytes sent: a bulk write failed");
}

// The Window menu's entry that shows the history.
QAction* historyEntry(const QMenuBar& menuBar) {
    // Walks every top-level menu and matches entries by the tag in their data, not by text;
    // returns null when no menu has the tag.
    for (const QAction* item : menuBar.actions()) {
        for (QAction* entry : item->menu()->actions()) {
            if (entry->data().toInt() == kMenuTagUpdateHistory) {
                return entry;
            }
        }
    }
    return nullptr;
}

// Two records are appended and then a cut-off JSON line; the dialog lists only the two whole
// records, newest first, and shows the History_Torn note for the broken line.
TEST_F(DiagnosticsTest, TheWindowMenuShowsTheHistoryNewestFirstAndSaysWhatItPassedOver) {
    UpdateRecord older;
    older.printerModel = "Inkjet 500";
    older.productId = kProductId;
    older.status = Status::PrinterNotFound;
    older.failedOperation = "looking for the printer";
    UpdateRecord newer = older;
    newer.status = Status::Success;
    newer.failedOperation.clear();
    const UpdateHistory history(historyPath);
    // append returns nullopt when it succeeds.
    ASSERT_EQ(history.append(older), std::nullopt);
    ASSERT_EQ(history.append(newer), std::nullopt);
    std::ofstream(historyPath, std::ios::app) << "{\"started\":";

    writeRomFile("P-1.20A.dat", kProductId, "1.20A");
    start();
    QAction* entry = historyEntry(*window().menuBar());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), localized("MenuBarItemUpdateHistory"));
    entry->trigger();
    auto* dialog = window().findChild<HistoryDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), localized("History_Title"));
    const QTableWidget* table = dialog->table();
    ASSERT_EQ(table->rowCount(), 2);
    // Column 1 shows the model with the product id in hex; column 6 shows the status code and
    // name, with the failed operation as its tooltip.
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Inkjet 500 (0x1101)"));
    EXPECT_EQ(table->item(0, 6)->text(), QStringLiteral("0x0000 Success"));
    EXPECT_EQ(table->item(1, 6)->text(), QStringLiteral("0x9004 PrinterNotFound"));
    EXPECT_EQ(table->item(1, 6)->toolTip(), QStringLiteral("looking for the printer"));
    // No edit trigger is set, so the table is read-only.
    EXPECT_FALSE(table->editTriggers() & QAbstractItemView::AllEditTriggers);
    EXPECT_EQ(dialog->note()->text(), localized("History_Torn"));
    dialog->close();
}

TEST_F(DiagnosticsTest, WithoutAHistoryFileTheMenuHasNoHistoryEntry) {
    // With no history file set, start builds a menu bar without the history entry.
    historyFile.reset();
    writeRomFile("P-1.20A.dat", kProductId, "1.20A");
    start();
    EXPECT_EQ(historyEntry(*window().menuBar()), nullptr);
}

} // namespace
} // namespace tov

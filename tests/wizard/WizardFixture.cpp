/*
 * Implements the shared test fixture. It builds a WizardApp over a simulated USB bus, clock, data
 * folder, beeper and system version, and drives it through the wizard's steps. Tests write ROM
 * data files first and then call start. They reach later steps through goToStepTwo and
 * goToStepThree, which attach a printer and check the step reached. Alerts are found and answered
 * through helpers that run pending events afterwards.
 */
#include "WizardFixture.h"

#include "app/Localization.h"
#include "rom/RomDataSource.h"
#include "rom/RomFileWriter.h"

#include <QCoreApplication>
#include <QPushButton>
#include <filesystem>

namespace tov {

// The spy watches the app, so it goes first. Events are served after the app is gone, so its
// deferred deletions run before the step-two printer is taken off the bus.
void WizardFixture::TearDown() {
    terminations.reset();
    app.reset();
    serveEvents();
    if (stepTwoPrinter != nullptr) {
        bus.detach(stepTwoPrinter);
        stepTwoPrinter.reset();
    }
}

void WizardFixture::writeRomFile(const std::string& relativePath, std::uint32_t productID,
                                 const std::string& version, std::uint32_t flushTime) {
    const std::filesystem::path path = std::filesystem::path(dataFolder.path().toStdString()) / relativePath;
    std::filesystem::create_directories(path.parent_path());
    RomHeader header;
    header.printerNames = {"Inkjet 500", "Inkjet 510"};
    header.version = version;
    header.flushTime = flushTime;
    header.productID = productID;
    SeededRomData data(10000, 7);
    // The qualified name calls the namespace's writer, not this member of the same name. A failed
    // write stops the test with the writer's reason.
    const RomWriteResult result = tov::writeRomFile(path.string(), header, data);
    ASSERT_TRUE(result.written) << result.reason;
}

std::shared_ptr<VirtualPrinter> WizardFixture::attachPrinter(std::uint16_t productID,
                                                             const std::string& status,
                                                             const std::string& version,
                                                             const std::string& model) {
    // Starts from the standard description for the product ID and overrides only the device ID
    // texts.
    PrinterDescription description = PrinterDescription::standard(productID);
    description.deviceId.model = model;
    description.deviceId.version = version;
    description.deviceId.status = status;
    return bus.attach(description);
}

WizardApp& WizardFixture::createApp() {
    app = std::make_unique<WizardApp>(
        WizardEnvironment{usb, clock, dataFolder.path().toStdString(), beeper, systemVersion, historyFile});
    // The spy is created together with the app, so the count covers every termination from the
    // start.
    terminations = std::make_unique<QSignalSpy>(app.get(), &WizardApp::terminating);
    return *app;
}

WizardApp& WizardFixture::start() {
    createApp().open();
    return *app;
}

void WizardFixture::goToStepTwo(const std::string& printerVersion) {
    ASSERT_NE(app->plan().rom, nullptr) << "no ROM data file";
    // The printer gets the ROM data's product ID so the check on Next can match it. It is kept so
    // teardown can detach it.
    stepTwoPrinter = attachPrinter(static_cast<std::uint16_t>(app->plan().rom->productId()), "10", printerVersion);
    window().nextButton()->click();
    ASSERT_EQ(window().step(), 2) << "the printer check failed";
    ASSERT_EQ(alert(), nullptr);
}

void WizardFixture::goToStepThree(const UpdateOutcome& outcome) {
    // Works from step one or step two. The progress is forced to RomSuccess before the ended
    // update is reported, and the alert shown on arrival is answered.
    if (window().step() == 1) {
        goToStepTwo();
    }
    enterState(ProgressState::RomSuccess);
    updatePage().updateEnded(outcome);
    ASSERT_EQ(window().step(), 3);
    pressAlertDefault();
}

void WizardFixture::expectAlert(const char* key) const {
    ASSERT_NE(alert(), nullptr) << "no alert, expected " << key;
    EXPECT_EQ(alert()->text().toStdString(), localized(key).toStdString());
}

void WizardFixture::pressAlertDefault() const {
    ASSERT_NE(alert(), nullptr);
    alert()->defaultButton()->click();
    serveEvents();
}

void WizardFixture::pressAlertSecond() const {
    ASSERT_NE(alert(), nullptr);
    for (QAbstractButton* button : alert()->buttons()) {
        // Show Details is no answer.
        if (button != alert()->defaultButton() && alert()->buttonRole(button) != QMessageBox::ActionRole) {
            button->click();
            serveEvents();
            return;
        }
    }
    FAIL() << "the alert has no second button";
}

// Runs posted events and then deferred deletions, which a plain processEvents call outside an
// event loop does not deliver.
void WizardFixture::serveEvents() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace tov

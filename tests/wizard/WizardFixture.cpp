#include "WizardFixture.h"

#include "app/Localization.h"
#include "rom/RomDataSource.h"
#include "rom/RomFileWriter.h"

#include <QCoreApplication>
#include <QPushButton>
#include <filesystem>

namespace tov {

void WizardFixture::TearDown() {
    terminations.reset();
    app.reset();
    serveEvents();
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
    const RomWriteResult result = tov::writeRomFile(path.string(), header, data);
    ASSERT_TRUE(result.written) << result.reason;
}

std::shared_ptr<VirtualPrinter> WizardFixture::attachPrinter(std::uint16_t productID,
                                                             const std::string& status,
                                                             const std::string& version,
                                                             const std::string& model) {
    PrinterDescription description = PrinterDescription::standard(productID);
    description.deviceId.model = model;
    description.deviceId.version = version;
    description.deviceId.status = status;
    return bus.attach(description);
}

AppController& WizardFixture::createApp() {
    app = std::make_unique<AppController>(
        WizardEnvironment{usb, clock, dataFolder.path().toStdString(), beeper, systemVersion});
    terminations = std::make_unique<QSignalSpy>(app.get(), &AppController::terminating);
    return *app;
}

AppController& WizardFixture::start() {
    createApp().awakeFromNib();
    return *app;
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
        if (button != alert()->defaultButton()) {
            button->click();
            serveEvents();
            return;
        }
    }
    FAIL() << "the alert has no second button";
}

void WizardFixture::serveEvents() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace tov

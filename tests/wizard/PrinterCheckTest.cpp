/*
 * Tests the printer check against simulated USB printers on a simulated bus: which printer is
 * found for the ROM files' product IDs, how its status string and version decide the mode and the
 * ROM file, and which status codes come back. check() calls checkPrinter directly with the
 * fixture's usb, clock and data folder, and the result is read back from the application's plan,
 * which holds the found printer, the mode and the chosen ROM. Each test writes its ROM files
 * before start(), and tests with rows call TearDown and start again for every row. The last test
 * drives the same check through the wizard's Next button and the alert it shows.
 */
#include "update/PrinterCheck.h"

#include "WizardFixture.h"
#include "app/Localization.h"
#include "app/PrinterCheckPage.h"
#include "app/UpdatePage.h"
#include "link/DeviceId.h"
#include "rom/RomFile.h"

#include <QLabel>
#include <QPushButton>
#include <filesystem>

namespace tov {
namespace {

// Shared by the ROM files and printers of most tests; 0x4321 is one that no file names.
constexpr std::uint16_t kProductID = 0x1234;

class PrinterCheckTest : public WizardFixture {
protected:
    [[nodiscard]] PrinterCheckPage& page() const { return window().printerCheckPage(); }
    // Checks the plan the application made at start-up, with the folder the ROM files were written
    // to.
    [[nodiscard]] Status check() {
        return checkPrinter(app->plan(), usb, clock, dataFolder.path().toStdString());
    }
    // Only the file name, so rows can name files without their folder; "(none)" when the plan has
    // no ROM.
    [[nodiscard]] std::string romFileName() const {
        return app->plan().rom != nullptr
                   ? std::filesystem::path(*app->plan().rom->path()).filename().string()
                   : std::string("(none)");
    }
    [[nodiscard]] const std::optional<FoundPrinter>& foundPrinter() const { return app->plan().printer; }
};

TEST_F(PrinterCheckTest, AcceptsPrintersInNormalOrFlushMode) {
    // Per the rows, only "10" and "30" give a printer in normal mode and "80" one in flush mode;
    // every other status string, malformed ones included, ends in 0x900B and no printer.
    const struct {
        const char* status;
        std::uint32_t result;
        bool normalMode;
    } rows[] = {
        {"10", 0, true},       {"30", 0, true},      {"80", 0, false},     {"20", 0x900B, true},
        {"90", 0x900B, true},  {"A0", 0x900B, true}, {"C0", 0x900B, true}, {"00", 0x900B, true},
        {"110", 0x900B, true}, {"zz", 0x900B, true},
    };
    // A single ROM file, so the plan's mode is SingleRom.
    writeRomFile("fw.dat", kProductID, "1.20A");
    start();
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "STA " << row.status);
        // A fresh printer each row, detached at the end, so only one is ever on the bus.
        const auto printer = attachPrinter(kProductID, row.status);
        const PrinterReading reading = readPrinter(usb, clock, app->plan().rom.get(), false);
        EXPECT_EQ(toUInt(reading.status), row.result);
        EXPECT_EQ(reading.printer.has_value(), row.result == 0);
        if (reading.printer) {
            EXPECT_EQ(reading.printer->inNormalMode, row.normalMode);
            EXPECT_EQ(reading.printer->deviceId.model(), "Inkjet 500");
        }
        // The same through the whole check, which leaves the result in the application.
        EXPECT_EQ(toUInt(check()), row.result);
        EXPECT_EQ(foundPrinter().has_value(), row.result == 0);
        EXPECT_EQ(app->plan().mode, UpdateMode::SingleRom);
        // The port is never left open.
        EXPECT_EQ(usb.openHandleCount(), 0U);
        // The simulated printer has no client left either, so the check let go of it.
        EXPECT_EQ(printer->clientCount(), 0U);
        bus.detach(printer);
    }
}

TEST_F(PrinterCheckTest, ReportsMissingSeveralAndUnreadablePrinters) {
    writeRomFile("fw.dat", kProductID, "1.20A");
    start();
    EXPECT_EQ(check(), Status::PrinterNotFound);
    EXPECT_FALSE(foundPrinter().has_value());

    // A printer under another product ID is not counted.
    const auto other = attachPrinter(0x4321);
    EXPECT_EQ(check(), Status::PrinterNotFound);

    const auto first = attachPrinter(kProductID);
    const auto second = attachPrinter(kProductID);
    // Two printers under the ROM's product ID are refused rather than one being picked, and none
    // is recorded.
    EXPECT_EQ(check(), Status::SeveralPrinters);
    EXPECT_FALSE(foundPrinter().has_value());
    bus.detach(second);

    // A stalled device ID request gives DeviceIdUnreadable; the fault is cleared before the next
    // case.
    first->setDeviceIdFault(SimStatus::Stall);
    EXPECT_EQ(check(), Status::DeviceIdUnreadable);
    first->setDeviceIdFault(SimStatus::Ok);

    // While another client holds the printer with no end given it counts as not found; with 0 the
    // check succeeds.
    first->holdByOtherClient(std::nullopt);
    EXPECT_EQ(check(), Status::PrinterNotFound);
    first->holdByOtherClient(0);
    EXPECT_EQ(check(), Status::Success);
    EXPECT_EQ(usb.openHandleCount(), 0U);
}

TEST_F(PrinterCheckTest, APrinterOfTwoProductIDsIsLookedForUnderTheFirstThenTheSecond) {
    // Printers in the order they are attached, the expected status code, and the model recorded,
    // or null when none is.
    const struct {
        const char* what;
        std::vector<std::pair<std::uint16_t, const char*>> printers; // product ID, model
        std::uint32_t result;
        const char* model;
    } rows[] = {
        {"first ID only", {{0x10D6, "first"}}, 0, "first"},
        {"second ID only", {{0x10E0, "second"}}, 0, "second"},
        {"both: the first wins", {{0x10E0, "second"}, {0x10D6, "first"}}, 0, "first"},
        {"none", {}, 0x9004, nullptr},
        {"two under the first, one under the second",
         {{0x10D6, "a"}, {0x10D6, "b"}, {0x10E0, "second"}},
         0,
         "second"},
        {"two under the second", {{0x10E0, "a"}, {0x10E0, "b"}}, 0x9003, nullptr},
        {"only under the ROM file's own other ID", {{0x1234, "other"}}, 0x9004, nullptr},
    };
    // One file under 0x10E0 gives a MultiProductId plan; going by the rows, 0x10D6 is looked for
    // first and 0x10E0 second, and 0x1234 under neither.
    writeRomFile("fw.dat", 0x10E0, "1.20A");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a fresh application and plan, closed by the TearDown at its end.
        start();
        std::vector<std::shared_ptr<VirtualPrinter>> attached;
        for (const auto& [productID, model] : row.printers) {
            attached.push_back(attachPrinter(productID, "10", "1.10A", model));
        }
        // Two printers under 0x10D6 make the search go on to 0x10E0, where one "second" gives
        // status 0; two under 0x10E0 alone give 0x9003.
        EXPECT_EQ(toUInt(check()), row.result);
        EXPECT_EQ(app->plan().mode, UpdateMode::MultiProductId);
        ASSERT_EQ(foundPrinter().has_value(), row.model != nullptr);
        if (row.model != nullptr) {
            EXPECT_EQ(foundPrinter()->deviceId.model(), row.model);
        }
        for (const auto& printer : attached) {
            bus.detach(printer);
        }
        TearDown();
    }
}

TEST_F(PrinterCheckTest, SeveralRomFilesAreChosenByTheVersionIdentifierInAnyCase) {
    // The version's last letter picks fw_A.dat or sub/fw_B.dat, in either case and whatever the
    // number before it; "1.10C" and an empty version fit no file, give 0xB01 and leave the
    // start-up file in the plan.
    const struct {
        const char* printerVersion;
        std::uint32_t result;
        const char* file;
    } rows[] = {
        {"1.10A", 0, "fw_A.dat"}, {"1.10b", 0, "fw_B.dat"},     {"2.00B", 0, "fw_B.dat"},
        {"1.10a", 0, "fw_A.dat"}, {"1.10C", 0xB01, "fw_A.dat"}, {"", 0xB01, "fw_A.dat"},
    };
    writeRomFile("fw_A.dat", kProductID, "1.20A");
    // A file in a subfolder of the data folder is found too.
    writeRomFile("sub/fw_B.dat", kProductID, "1.20B");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.printerVersion);
        start();
        ASSERT_EQ(romFileName(), "fw_A.dat"); // the start-up model is the first listed file
        const auto printer = attachPrinter(kProductID, "10", row.printerVersion);
        EXPECT_EQ(toUInt(check()), row.result);
        EXPECT_EQ(romFileName(), row.file);
        EXPECT_EQ(app->plan().mode, UpdateMode::MultiRom);
        // Without a fitting file the printer is still known.
        ASSERT_TRUE(foundPrinter().has_value());
        // The version is kept as the printer sent it, case included.
        EXPECT_EQ(foundPrinter()->deviceId.version(), row.printerVersion);
        bus.detach(printer);
        TearDown();
    }
}

TEST_F(PrinterCheckTest, AMatchingFileThatFailsTheCheckIsUnfit) {
    writeRomFile("fw_A.dat", kProductID, "1.20A");
    // Worked out before the file is written, so it can be cut short afterwards.
    const auto broken = std::filesystem::path(dataFolder.path().toStdString()) / "fw_B.dat";
    writeRomFile("fw_B.dat", kProductID, "1.20B");
    // One byte short makes fw_B.dat fail its check although its B fits the printer's version.
    std::filesystem::resize_file(broken, std::filesystem::file_size(broken) - 1);
    start();
    const auto printer = attachPrinter(kProductID, "10", "1.10B");
    // The plan keeps fw_A.dat and the printer, so the failure lies with the file and not the
    // printer.
    EXPECT_EQ(check(), Status::RomDataUnfit);
    EXPECT_EQ(romFileName(), "fw_A.dat");
    EXPECT_TRUE(foundPrinter().has_value());
}

TEST_F(PrinterCheckTest, NextShowsThePrinterOnStepTwoOrTheAlertOnStepOne) {
    writeRomFile("fw.dat", kProductID, "1.20A");
    start();
    ASSERT_EQ(alert(), nullptr);
    EXPECT_EQ(page().messageField()->text(), localized("Step1_Text"));

    // Without a printer, Next stays on step 1 and raises Error_003; pressing its default button
    // does not end the application.
    window().nextButton()->click();
    EXPECT_EQ(window().step(), 1);
    expectAlert("Error_003");
    pressAlertDefault();
    EXPECT_EQ(terminations->count(), 0);

    const auto printer = attachPrinter(kProductID, "10", "1.10A", "Inkjet 500");
    // With a printer attached the same button moves to step 2, which shows the printer's model and
    // version and the ROM's version.
    window().nextButton()->click();
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(window().step(), 2);
    const UpdatePage& progress = updatePage();
    EXPECT_EQ(progress.printerNameField()->text(), QStringLiteral("Inkjet 500"));
    EXPECT_EQ(progress.currentVersionField()->text(), QStringLiteral("1.10A"));
    EXPECT_EQ(progress.newVersionField()->text(), QStringLiteral("1.20A"));
    EXPECT_EQ(progress.messageField()->text(), localized("Step2_Text_001"));
    // On step 2 the Next button is the start button.
    EXPECT_TRUE(window().nextButton()->isEnabled());
    EXPECT_EQ(window().nextButton()->text(), localized("Button_Start"));
}

} // namespace
} // namespace tov

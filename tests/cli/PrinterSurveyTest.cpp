/*
 * Checks surveyPrinters, which lists the devices on a USB backend. For each printer it keeps, it
 * reports a product ID, bus number, address, an access verdict and, when the read succeeds, a
 * device ID. The fixture builds a simulated bus on a manual clock and hands its backend to each
 * survey, so faults are set per printer and time stays under the test's control. When listing
 * fails, the survey is marked as not listed rather than merely empty.
 */
#include "cli/PrinterSurvey.h"

#include "ManualClock.h"
#include "sim/VirtualUsbBackend.h"
#include "sim/VirtualUsbBus.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

class PrinterSurveyTest : public testing::Test {
protected:
    // Gives each printer a model name so a test can tell which printer's device ID was read.
    std::shared_ptr<VirtualPrinter> attach(std::uint16_t productId, const char* model) {
        PrinterDescription description = PrinterDescription::standard(productId);
        description.deviceId.model = model;
        return bus.attach(std::move(description));
    }

    // Declared in this order because members are built in declaration order: the bus needs the
    // clock, and the backend needs the bus.
    ManualClock clock;
    VirtualUsbBus bus{clock};
    VirtualUsbBackend usb{bus};
};

TEST_F(PrinterSurveyTest, ReadsEachOfOurPrintersAtItsPlaceAndSaysWhyOneCouldNotBeRead) {
    // Six devices go on the bus with different faults; one of them carries another vendor ID.
    attach(0x1101, "ready");
    attach(0x1101, "no access")->setAccessDenied(true);
    attach(0x10D6, "held")->holdByOtherClient(std::nullopt);
    attach(0x1101, "unreadable")->setDeviceIdFault(SimStatus::Stall);
    PrinterDescription otherMaker = PrinterDescription::standard(0x1101);
    otherMaker.device.vendorID = 0x04B8;
    bus.attach(std::move(otherMaker));
    attach(0x1101, "busy")->setStatus("30");

    const PrinterSurvey survey = surveyPrinters(usb, clock);
    ASSERT_TRUE(survey.listed);
    // The other vendor's device is left out, and the five that remain keep the order they were
    // attached in.
    ASSERT_EQ(survey.printers.size(), 5U);
    const struct {
        std::uint16_t productId;
        PrinterAccess access;
        std::optional<std::string> model;
    } expected[] = {
        {0x1101, PrinterAccess::Read, "ready"},
        {0x1101, PrinterAccess::NoAccess, std::nullopt},
        {0x10D6, PrinterAccess::HeldByOtherProgram, std::nullopt},
        {0x1101, PrinterAccess::Unreadable, std::nullopt},
        {0x1101, PrinterAccess::Read, "busy"},
    };
    for (std::size_t i = 0; i < survey.printers.size(); ++i) {
        SCOPED_TRACE(i);
        const SurveyedPrinter& printer = survey.printers[i];
        EXPECT_EQ(printer.productId, expected[i].productId);
        EXPECT_EQ(printer.access, expected[i].access);
        // Only the printers read in full carry a device ID; each refusal leaves it empty.
        EXPECT_EQ(printer.deviceId ? printer.deviceId->model() : std::nullopt, expected[i].model);
        // No two printers share a bus number and an address.
        for (std::size_t j = 0; j < i; ++j) {
            const SurveyedPrinter& other = survey.printers[j];
            EXPECT_FALSE(other.busNumber == printer.busNumber && other.address == printer.address);
        }
    }
    // A busy status still counts as Read, and its status text comes through as it stood.
    EXPECT_EQ(survey.printers[4].deviceId->statusText(), "30");
    // The printer that another program holds is reported at once, not after the link's waits.
    EXPECT_EQ(clock.now(), 0.0);
}

TEST_F(PrinterSurveyTest, TakesAPrinterFromItsKernelDriverOnlyForTheReadAndGivesItBack) {
    PrinterDescription description = PrinterDescription::standard(0x1101);
    // The simulated printer starts with its kernel driver bound to its first interface.
    description.configuration.interfaces.front().kernelDriverBound = true;
    const std::shared_ptr<VirtualPrinter> printer = bus.attach(std::move(description));

    const PrinterSurvey survey = surveyPrinters(usb, clock);
    ASSERT_EQ(survey.printers.size(), 1U);
    EXPECT_EQ(survey.printers.front().access, PrinterAccess::Read);
    // After the survey the driver is bound again, no interface is left claimed and no client stays
    // open.
    EXPECT_TRUE(printer->kernelDriverBound(0));
    EXPECT_TRUE(printer->claimedInterfaces().empty());
    EXPECT_EQ(printer->clientCount(), 0U);
}

TEST_F(PrinterSurveyTest, NoPrinterIsAnEmptySurveyAndAStackThatCannotListIsNone) {
    const PrinterSurvey empty = surveyPrinters(usb, clock);
    EXPECT_TRUE(empty.listed);
    EXPECT_TRUE(empty.printers.empty());

    attach(0x1101, "ready");
    // With listing made to fail, the attached printer is not reported at all.
    usb.setFault(VirtualUsbFault::ListDevices, true);
    const PrinterSurvey unlisted = surveyPrinters(usb, clock);
    EXPECT_FALSE(unlisted.listed);
    EXPECT_TRUE(unlisted.printers.empty());
}

} // namespace
} // namespace tov

/*
 * Tests the PrinterLink on the libusb backend over umockdev. It runs a whole session from find to
 * close, reads the serial number through standard requests, finds the pipes of alternate setting 1
 * and checks a table of printers and faults. Each row records the statuses that find and open
 * return and the waits open spends on a printer held by its kernel driver or by another program.
 * The table runs open with the root file-permission bypass lowered, as a desktop user would.
 */
#include "FileAccessOverride.h"
#include "UmockdevFixture.h"
#include "link/DeviceId.h"
#include "link/PrinterLink.h"
#include "tests/sim/support/CountingClock.h"
#include "tests/sim/support/PrinterBuilders.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace tov::testing {
namespace {

using namespace std::chrono_literals;
using Timeouts = std::set<SimTimeout>;
using Selections = std::vector<AlternateSettingSelection>;

// The printer link on the libusb backend, over umockdev: the program's own path to a printer.
class LibusbLinkTest : public UmockdevFixture {
protected:
    // Built on the fixture's backend and clock, so each test finds the printers that the fixture
    // attached.
    PrinterLink link_{usb_, clock_};
};

TEST_F(LibusbLinkTest, FindOpenIdentifyWriteClose) {
    PrinterDescription description = PrinterDescription::standard(kProductID);
    // With the kernel driver bound, open must detach it, and close must bind it again, as checked
    // at the end.
    description.configuration.interfaces[0].kernelDriverBound = true;
    const auto printer = attach(description);

    ASSERT_EQ(link_.findPrinter(kProductID), Status::Success);
    ASSERT_EQ(link_.open(kProductID), Status::Success);
    EXPECT_FALSE(printer->kernelDriverBound(0)) << "the link seized the printer from its driver";
    // Pipes are endpoint numbers without the direction bit: 0x85 gives 5 and 0x0D gives 13 below.
    EXPECT_EQ(link_.outPipe(), 1);
    EXPECT_EQ(link_.inPipe(), 2);
    EXPECT_TRUE(printer->alternateSettingSelections().empty()) << "setting 0 has the pipes: none selected";

    DeviceId model;
    ASSERT_EQ(link_.readDeviceId(model), Status::Success);
    EXPECT_EQ(model.text(), printer->deviceId().text());
    EXPECT_EQ(model.model(), printer->deviceId().model);
    EXPECT_EQ(model.statusText(), printer->deviceId().status);
    // The printer class GET_DEVICE_ID request: interface in the high byte of wIndex and alternate
    // setting in the low byte, here 0 and 0, with a reply of up to 256 bytes.
    EXPECT_EQ(printer->controlRequests().back(), (SetupPacket{0xA1, 0, 0, 0x0000, 256}));

    std::vector<std::uint8_t> block(4096);
    // Byte values 0 to 250 repeating, so a lost, moved or repeated stretch shows in the
    // comparison.
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(i % 251);
    }
    ASSERT_EQ(link_.send(block), Status::Success);
    // One transfer holding the whole 4096-byte block, not split into pieces.
    EXPECT_EQ(printer->bulkOutTransfers(), std::vector<std::vector<std::uint8_t>>{block});
    printer->queueBulkIn({'O', 'K'});
    std::array<std::uint8_t, 8> answer{};
    std::size_t received = 0;
    // The reply of 2 bytes arrives in an 8-byte buffer, and received counts only the bytes read.
    ASSERT_EQ(link_.receive(answer, received), Status::Success);
    EXPECT_EQ(received, 2U);

    // Each kind of transfer used a single timeout: 60 s for bulk and 10 s for the device ID
    // request.
    EXPECT_EQ(printer->timeoutsSeen(TransferKind::BulkOut), (Timeouts{60000ms}));
    EXPECT_EQ(printer->timeoutsSeen(TransferKind::BulkIn), (Timeouts{60000ms}));
    EXPECT_EQ(printer->timeoutsSeen(TransferKind::Control), (Timeouts{10000ms}));

    link_.close();
    EXPECT_FALSE(link_.isOpen());
    EXPECT_TRUE(printer->claimedInterfaces().empty());
    EXPECT_TRUE(printer->kernelDriverBound(0)) << "the driver has the printer back";
}

// The serial number comes through libusb's control transfers, standard requests of the device.
TEST_F(LibusbLinkTest, TheSerialNumberComesThroughLibusb) {
    const auto printer = attach(PrinterDescription::standard(kProductID));
    ASSERT_EQ(link_.open(kProductID), Status::Success);
    EXPECT_EQ(link_.readSerialNumber(), "VP000001");
    const std::vector<SetupPacket> seen = printer->controlRequests();
    ASSERT_GE(seen.size(), 3U);
    // The last three requests: the device descriptor (0x0100), the language list (string 0), then
    // string 3 in language 0x0409, US English, each of up to 255 bytes.
    EXPECT_EQ(std::vector<SetupPacket>(seen.end() - 3, seen.end()),
              (std::vector<SetupPacket>{
                  {0x80, 6, 0x0100, 0, 255}, {0x80, 6, 0x0300, 0, 255}, {0x80, 6, 0x0303, 0x0409, 255}}));
    // The serial number read uses only 1 s control timeouts, unlike the 10 s of the device ID
    // read.
    EXPECT_EQ(printer->timeoutsSeen(TransferKind::Control), (Timeouts{1000ms}));
}

// Endpoints only in setting 1: the one selection, and the 13th pipe is the bulk-out pipe.
TEST_F(LibusbLinkTest, PipesOfAlternateSettingOne) {
    // Interrupt endpoints everywhere except a bulk-in at index 4 and a bulk-out at index 12.
    // Setting 0 has no endpoints, so the link must select setting 1.
    std::vector<EndpointDescription> thirteen(13, interruptEndpoint(0x83));
    thirteen[4] = bulkEndpoint(0x85);
    thirteen[12] = bulkEndpoint(0x0D);
    const auto printer = attach(
        printerWith(kProductID, {printerInterface(0, {printerSetting(0, {}), printerSetting(1, thirteen)})}));
    ASSERT_EQ(link_.open(kProductID), Status::Success);
    EXPECT_EQ(printer->alternateSettingSelections(), (Selections{{0, 1}}));
    EXPECT_EQ(link_.outPipe(), 13);
    EXPECT_EQ(link_.inPipe(), 5);
    ASSERT_EQ(link_.readDeviceIdText(), printer->deviceId().text());
    // wIndex 0x0001: interface 0, alternate setting 1.
    EXPECT_EQ(printer->controlRequests().back(), (SetupPacket{0xA1, 0, 0, 0x0001, 256}));
    ASSERT_EQ(link_.send(std::vector<std::uint8_t>(10, 1)), Status::Success);
    EXPECT_EQ(printer->bulkOutTransferCount(), 1U);
}

// How the link's find and open end on the real stack.
struct OpenOutcome {
    std::string name;
    std::vector<PrinterDescription> printers;
    std::function<void(VirtualPrinter&)> arrange;
    Status find;
    Status open;
    // Sleeps of countingClock_ during find and open, counted while the link waits to seize the
    // printer.
    int seizeWaits;

    friend void PrintTo(const OpenOutcome& testCase, std::ostream* out) { *out << testCase.name; }
};

class LibusbLinkOpenTest : public LibusbLinkTest, public ::testing::WithParamInterface<OpenOutcome> {
protected:
    // Counts the sleeps of the link built in the test, which uses this clock instead of the
    // fixture's.
    CountingClock countingClock_{1000.0};
};

TEST_P(LibusbLinkOpenTest, FindAndOpenStatuses) {
    std::vector<std::shared_ptr<VirtualPrinter>> printers;
    for (const PrinterDescription& description : GetParam().printers) {
        // Each fault is arranged before the testbed syncs, so it is in place when libusb first
        // looks.
        printers.push_back(bus_.attach(description));
        GetParam().arrange(*printers.back());
    }
    testbed_.sync();
    PrinterLink link(usb_, countingClock_);
    EXPECT_EQ(link.findPrinter(kProductID), GetParam().find);
    {
        // Only open runs with the bypass lowered, so NoRightToOpen fails at open while find still
        // succeeds.
        const WithoutFileAccessOverride asUser; // as the desktop user runs it
        EXPECT_EQ(link.open(kProductID), GetParam().open);
    }
    EXPECT_EQ(countingClock_.sleeps(), GetParam().seizeWaits);
    link.close();
    // Even after a failed open, close leaves no claim, and each interface's driver is bound
    // exactly as its description says.
    for (const auto& printer : printers) {
        EXPECT_TRUE(printer->claimedInterfaces().empty());
        for (const InterfaceDescription& interface : printer->description().configuration.interfaces) {
            EXPECT_EQ(printer->kernelDriverBound(interface.number), interface.kernelDriverBound)
                << "the kernel driver is back on interface " << int{interface.number};
        }
    }
}

PrinterDescription standard() {
    return PrinterDescription::standard(kProductID);
}

PrinterDescription withKernelDriver() {
    PrinterDescription description = standard();
    description.configuration.interfaces[0].kernelDriverBound = true;
    return description;
}

PrinterDescription printerInterfaceNumbered(std::uint8_t number) {
    PrinterDescription description = standard();
    description.configuration.interfaces[0].number = number;
    return description;
}

// A 7/1/2 interface that states two endpoints, followed by a class descriptor cut short: libusb
// parses it with no endpoint array.
const std::vector<std::uint8_t> kEndpointsCutShort{0x09, 0x02, 0x14, 0x00, 0x01, 0x01, 0x00,
                                                   0xc0, 0x32, 0x09, 0x04, 0x00, 0x00, 0x02,
                                                   0x07, 0x01, 0x02, 0x00, 0x03, 0x24};

// The arrange step for rows that need no fault.
void noFault(VirtualPrinter&) {
}

// Two alike printers make find report SeveralPrinters while open still succeeds. A hold for good
// costs 5 waits and ends in PrinterNotFound; a hold for four tries costs 4 waits and then opens. A
// printer interface numbered 2, denied access, an unconfigured printer and endpoints cut short all
// fail open with PrinterNotFound.
INSTANTIATE_TEST_SUITE_P(
    Printers, LibusbLinkOpenTest,
    ::testing::Values(
        OpenOutcome{"NoneAttached", {}, noFault, Status::PrinterNotFound, Status::PrinterNotFound, 0},
        OpenOutcome{
            "TwoAttached", {standard(), standard()}, noFault, Status::SeveralPrinters, Status::Success, 0},
        OpenOutcome{"KernelDriverBound", {withKernelDriver()}, noFault, Status::Success, Status::Success, 1},
        OpenOutcome{"HeldByAnotherProgramForGood",
                    {withKernelDriver()},
                    [](VirtualPrinter& p) { p.holdByOtherClient(std::nullopt); },
                    Status::Success,
                    Status::PrinterNotFound,
                    5},
        OpenOutcome{"HeldByAnotherProgramForFourTries",
                    {standard()},
                    [](VirtualPrinter& p) { p.holdByOtherClient(4); },
                    Status::Success,
                    Status::Success,
                    4},
        OpenOutcome{"PrinterInterfaceNumberedTwo",
                    {printerInterfaceNumbered(2)},
                    noFault,
                    Status::Success,
                    Status::PrinterNotFound,
                    0},
        OpenOutcome{"NoRightToOpen",
                    {standard()},
                    [](VirtualPrinter& p) { p.setAccessDenied(true); },
                    Status::Success,
                    Status::PrinterNotFound,
                    0},
        OpenOutcome{"Unconfigured",
                    {standard()},
                    [](VirtualPrinter& p) { p.setConfigured(false); },
                    Status::Success,
                    Status::PrinterNotFound,
                    0},
        OpenOutcome{"StatesMoreEndpointsThanItHas",
                    {printerWith(kProductID, {printerInterface(0, {[] {
                                                                   // Its descriptor states 200 endpoints but has two;
                                                                   // open then reports DeviceIdUnreadable instead of
                                                                   // failing to find the printer.
                                                                   AlternateSettingDescription lying =
                                                                       printerSetting(0,
                                                                                      {bulkEndpoint(0x01),
                                                                                       bulkEndpoint(0x82)});
                                                                   lying.statedEndpointCount = 200;
                                                                   return lying;
                                                               }()})})},
                    noFault,
                    Status::Success,
                    Status::DeviceIdUnreadable,
                    0},
        OpenOutcome{"EndpointsCutShort",
                    {printerWith(kProductID, {printerInterface(0, {printerSetting(0, {})})})},
                    [](VirtualPrinter& p) { p.setConfigurationDescriptorBytes(kEndpointsCutShort); },
                    Status::Success,
                    Status::PrinterNotFound,
                    0}),
    [](const auto& testInfo) { return testInfo.param.name; });

} // namespace
} // namespace tov::testing

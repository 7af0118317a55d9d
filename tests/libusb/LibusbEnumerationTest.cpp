/*
 * Tests the libusb backend over a umockdev testbed: which attached printers it lists by vendor and
 * product ID, that its listing follows a printer leaving and rejoining the bus, and that it reads
 * the same active configuration from descriptor bytes as the in-process backend reads from the
 * printer's description. The parameterised cases attach printers, list them, open each listed
 * device and check which printers gained a client.
 */
#include "BuildConfig.h"
#include "UmockdevFixture.h"
#include "sim/VirtualUsbBackend.h"
#include "tests/sim/support/PrinterBuilders.h"

#include <string>
#include <vector>

namespace tov::testing {
namespace {

// One case: the printers to attach, in order, as vendor and product pairs, and how many of them
// devicesMatching should list.
struct EnumerationCase {
    std::string name;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> attached; // vendor, product
    std::size_t expectedMatches;

    // Makes gtest print the case name instead of the raw bytes of the struct.
    friend void PrintTo(const EnumerationCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class LibusbEnumerationTest : public UmockdevFixture,
                              public ::testing::WithParamInterface<EnumerationCase> {};

TEST_P(LibusbEnumerationTest, MatchesVendorAndProduct) {
    std::vector<std::shared_ptr<VirtualPrinter>> printers;
    for (const auto& [vendor, product] : GetParam().attached) {
        // Only the vendor is overwritten, so a printer of another vendor differs from the standard
        // one in nothing else.
        PrinterDescription description = PrinterDescription::standard(product);
        description.device.vendorID = vendor;
        printers.push_back(attach(description));
    }

    const std::vector<UsbDevice> devices = devicesMatching(usb_);
    EXPECT_EQ(devices.size(), GetParam().expectedMatches);

    // Each device found is one of ours: opening it makes exactly that printer gain a client.
    std::vector<std::unique_ptr<UsbDeviceHandle>> handles;
    for (const UsbDevice& device : devices) {
        // emplace_back gives open an empty slot to fill. The assertion ends the test as soon as a
        // listed device cannot be opened.
        ASSERT_EQ(usb_.open(device, handles.emplace_back()), UsbResult::Ok);
    }
    for (std::size_t i = 0; i < printers.size(); ++i) {
        // Expected clients come from each printer's own IDs: in OneOfEachProduct only printer 1
        // has one, and in TwoAlike both have one, so no device was listed twice and no other
        // printer was opened.
        const bool matches =
            printers[i]->vendorID() == kUsbVendorID && printers[i]->productID() == kProductID;
        EXPECT_EQ(printers[i]->clientCount(), matches ? 1U : 0U) << "printer " << i;
    }
}

// Differs from kUsbVendorID even if the addition wraps past 0xFFFF.
const std::uint16_t kOtherVendorID = static_cast<std::uint16_t>(kUsbVendorID + 1);

// The last argument names each instance after its case, as in
// Printers/LibusbEnumerationTest.MatchesVendorAndProduct/TwoAlike.
INSTANTIATE_TEST_SUITE_P(
    Printers, LibusbEnumerationTest,
    ::testing::Values(
        EnumerationCase{"NoneAttached", {}, 0}, EnumerationCase{"One", {{kUsbVendorID, kProductID}}, 1},
        EnumerationCase{"TwoAlike", {{kUsbVendorID, kProductID}, {kUsbVendorID, kProductID}}, 2},
        EnumerationCase{"OtherProductOnly", {{kUsbVendorID, kOtherProductID}}, 0},
        EnumerationCase{"OneOfEachProduct", {{kUsbVendorID, kOtherProductID}, {kUsbVendorID, kProductID}}, 1},
        EnumerationCase{"OtherVendor", {{kOtherVendorID, kProductID}}, 0}),
    [](const auto& testInfo) { return testInfo.param.name; });

// A printer that left the bus is no longer listed; back under another product ID it is found by that one.
TEST_F(UmockdevFixture, ListingFollowsThePrinterOnAndOffTheBus) {
    const auto printer = attachStandard();
    const std::vector<UsbDevice> before = devicesMatching(usb_);
    ASSERT_EQ(before.size(), 1U);
    // The listed device carries the bus number and address the testbed gave the printer.
    EXPECT_EQ(before[0].busNumber, testbed_.placeOf(printer)->busNumber);
    EXPECT_EQ(before[0].address, testbed_.placeOf(printer)->deviceNumber);
    printer->leaveBus();
    testbed_.sync();
    EXPECT_TRUE(devicesMatching(usb_).empty());
    std::unique_ptr<UsbDeviceHandle> handle;
    // The UsbDevice listed earlier still opens to NoDevice after the printer has gone.
    EXPECT_EQ(usb_.open(before[0], handle), UsbResult::NoDevice) << "listed before it left";

    printer->returnToBus(kOtherProductID);
    testbed_.sync();
    // The plain listing still finds nothing, because the printer is back under kOtherProductID;
    // only openFirst with that ID reaches it.
    EXPECT_TRUE(devicesMatching(usb_).empty());
    EXPECT_NE(openFirst(usb_, kOtherProductID), nullptr);
}

// What libusb reads from the printer's descriptor bytes is what the in-process backend shows from
// the printer's description: both backends let the link see the same printer.
TEST_F(UmockdevFixture, ListsTheConfigurationsThatTheInProcessBackendLists) {
    // Configuration 3 with a vendor interface 0 and a printer interface 2 whose setting 1, with 13
    // endpoints, comes before setting 0, which has none.
    AlternateSettingDescription vendorSetting = printerSetting(0, {interruptEndpoint(0x83)});
    vendorSetting.interfaceClass = 0xFF;
    std::vector<EndpointDescription> thirteen(13, interruptEndpoint(0x84));
    thirteen[12] = bulkEndpoint(0x0D);
    PrinterDescription unusual = printerWith(
        kProductID, {printerInterface(0, {vendorSetting}),
                     printerInterface(2, {printerSetting(1, thirteen), printerSetting(0, {})}, true)});
    unusual.configuration.value = 3;
    // The last two rows state an endpoint count in the descriptor that differs from the two
    // endpoints actually given.
    AlternateSettingDescription statesMore = printerSetting(0, {bulkEndpoint(0x01), bulkEndpoint(0x82)});
    statesMore.statedEndpointCount = 200;
    AlternateSettingDescription statesFewer = printerSetting(0, {bulkEndpoint(0x01), bulkEndpoint(0x82)});
    statesFewer.statedEndpointCount = 1;
    const struct {
        const char* name;
        PrinterDescription description;
        bool configured;
    } cases[] = {
        {"standard", PrinterDescription::standard(kProductID), true},
        {"settings out of order, configuration 3", unusual, true},
        {"unconfigured", PrinterDescription::standard(kProductID), false},
        {"states 200 endpoints, has 2", printerWith(kProductID, {printerInterface(0, {statesMore})}), true},
        {"states 1 endpoint, has 2", printerWith(kProductID, {printerInterface(0, {statesFewer})}), true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // A second bus holding only this printer, so the in-process backend lists exactly one
        // device while libusb sees the same printer on the testbed.
        VirtualUsbBus alone(clock_);
        const auto printer = attach(row.description);
        printer->setConfigured(row.configured);
        alone.attach(printer);
        testbed_.sync();
        const std::vector<UsbDevice> viaLibusb = devicesMatching(usb_);
        VirtualUsbBackend inProcess(alone);
        const std::vector<UsbDevice> viaBackend = devicesMatching(inProcess);
        ASSERT_EQ(viaLibusb.size(), 1U);
        ASSERT_EQ(viaBackend.size(), 1U);
        // Comparing presence first reports an unconfigured mismatch on its own before the values
        // are compared.
        EXPECT_EQ(viaLibusb[0].activeConfiguration.has_value(),
                  viaBackend[0].activeConfiguration.has_value());
        EXPECT_EQ(viaLibusb[0].activeConfiguration, viaBackend[0].activeConfiguration);
        // Detaching and syncing leaves the testbed bus empty for the next row; alone ends with the
        // iteration.
        bus_.detach(printer);
        testbed_.sync();
    }
}

} // namespace
} // namespace tov::testing

#include "BuildConfig.h"
#include "UmockdevFixture.h"

#include <string>
#include <vector>

namespace tov::testing {
namespace {

struct EnumerationCase {
    std::string name;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> attached; // vendor, product
    std::size_t expectedMatches;

    friend void PrintTo(const EnumerationCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class LibusbEnumerationTest : public UmockdevFixture,
                              public ::testing::WithParamInterface<EnumerationCase> {};

TEST_P(LibusbEnumerationTest, MatchesVendorAndProduct) {
    std::vector<std::shared_ptr<VirtualPrinter>> printers;
    for (const auto& [vendor, product] : GetParam().attached) {
        PrinterDescription description = PrinterDescription::standard(product);
        description.device.vendorID = vendor;
        printers.push_back(attach(description));
    }

    UsbRef registry = 0;
    ASSERT_EQ(platform_.openRegistry(&registry), kUsbSuccess);
    const std::vector<UsbRef> devices = devicesMatching(registry, kUsbVendorID, kProductID);
    EXPECT_EQ(devices.size(), GetParam().expectedMatches);

    // Each device found is one of ours: opening it makes exactly that printer gain a client.
    for (const UsbRef device : devices) {
        ASSERT_EQ(platform_.openDevice(device), kUsbSuccess);
    }
    for (std::size_t i = 0; i < printers.size(); ++i) {
        const bool matches =
            printers[i]->vendorID() == kUsbVendorID && printers[i]->productID() == kProductID;
        EXPECT_EQ(printers[i]->clientCount(), matches ? 1U : 0U) << "printer " << i;
    }

    for (const UsbRef device : devices) {
        platform_.closeDevice(device);
        platform_.releaseObject(device);
    }
    platform_.closeRegistry(registry);
    EXPECT_EQ(platform_.heldReferenceCount(), 0U);
}

const std::uint16_t kOtherVendorID = static_cast<std::uint16_t>(kUsbVendorID + 1);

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
    printer->leaveBus();
    testbed_.sync();
    EXPECT_EQ(firstDevice(kProductID), 0U);

    printer->returnToBus(kOtherProductID);
    testbed_.sync();
    EXPECT_EQ(firstDevice(kProductID), 0U);
    const UsbRef device = firstDevice(kOtherProductID);
    ASSERT_NE(device, 0U);
    EXPECT_EQ(platform_.openDevice(device), kUsbSuccess);
}

} // namespace
} // namespace tov::testing

/*
 * Tests how the libusb backend reads a printer whose interface numbers and alternate settings do
 * not follow array order, and how claims and setting selections made through a handle reach the
 * virtual printer. Before each test the fixture attaches that printer, checks it is the only
 * device listed and opens it into handle_, which the tests then drive and reset.
 */
#include "UmockdevFixture.h"

#include <string>
#include <vector>

namespace tov::testing {
namespace {

// Not 1, so the value read back must come from the descriptor.
constexpr std::uint8_t kConfigurationValue = 2;
using Selections = std::vector<AlternateSettingSelection>;

// A printer whose descriptors do not follow array order: configuration 2; a vendor interface 0;
// the printer interface numbered 2, listing alternate setting 1 (three endpoints) before
// alternate setting 0 (no endpoints).
PrinterDescription unusualPrinter() {
    PrinterDescription description = PrinterDescription::standard(kProductID);
    description.configuration.value = kConfigurationValue;
    AlternateSettingDescription vendor{
        .alternateSetting = 0,
        .interfaceClass = 0xFF,
        .interfaceSubClass = 0,
        .interfaceProtocol = 0,
        .endpoints = {{.address = 0x83, .type = EndpointType::Interrupt, .maxPacketSize = 8, .interval = 4}},
        .statedEndpointCount = std::nullopt};
    // The class fields are left unset here and in setting 0; the test expects 7/1/2 for setting 0.
    AlternateSettingDescription withPipes{
        .alternateSetting = 1,
        .endpoints = {{.address = 0x81, .type = EndpointType::Interrupt, .maxPacketSize = 16, .interval = 8},
                      {.address = 0x02, .type = EndpointType::Bulk, .maxPacketSize = 512, .interval = 0},
                      {.address = 0x84, .type = EndpointType::Bulk, .maxPacketSize = 64, .interval = 0}},
        .statedEndpointCount = std::nullopt};
    AlternateSettingDescription empty{
        .alternateSetting = 0, .endpoints = {}, .statedEndpointCount = std::nullopt};
    description.configuration.interfaces = {
        {.number = 0, .alternateSettings = {vendor}, .kernelDriverBound = false},
        {.number = 2, .alternateSettings = {withPipes, empty}, .kernelDriverBound = false}};
    return description;
}

class LibusbInterfaceTest : public UmockdevFixture {
protected:
    // A failed assertion here skips the test body, so the tests can use device_ and handle_
    // freely.
    void SetUp() override {
        UmockdevFixture::SetUp();
        printer_ = attach(unusualPrinter());
        const std::vector<UsbDevice> devices = devicesMatching(usb_);
        ASSERT_EQ(devices.size(), 1U);
        device_ = devices[0];
        ASSERT_EQ(usb_.open(device_, handle_), UsbResult::Ok);
    }

    std::shared_ptr<VirtualPrinter> printer_;
    UsbDevice device_;
    std::unique_ptr<UsbDeviceHandle> handle_;
};

TEST_F(LibusbInterfaceTest, SettingsAndEndpointsComeFromTheDescriptorsByNumber) {
    ASSERT_TRUE(device_.activeConfiguration.has_value());
    const UsbConfiguration& configuration = *device_.activeConfiguration;
    EXPECT_EQ(configuration.value, kConfigurationValue);
    // Interface 0 setting 0, then interface 2 settings 1 and 0.
    ASSERT_EQ(configuration.settings.size(), 3U);

    // Settings are looked up by interface number and alternate setting, not by position, as the
    // nullptr results for (2, 2) and (1, 0) confirm.
    const UsbInterfaceSetting* vendor = configuration.findSetting(0, 0);
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(vendor->interfaceClass, 0xFF);
    const UsbInterfaceSetting* empty = configuration.findSetting(2, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->endpoints.empty()) << "setting 0 has no endpoints, although it comes second";
    EXPECT_EQ(empty->interfaceClass, 7);
    EXPECT_EQ(empty->interfaceSubClass, 1);
    EXPECT_EQ(empty->interfaceProtocol, 2);

    const UsbInterfaceSetting* withPipes = configuration.findSetting(2, 1);
    ASSERT_NE(withPipes, nullptr);
    // Expected endpoints in descriptor order; direction follows bit 7 of the address, so 0x81 and
    // 0x84 are in and 0x02 is out.
    const struct {
        std::uint8_t address;
        bool in;
        UsbTransferType type;
        std::uint16_t maxPacketSize;
        std::uint8_t interval;
    } endpoints[] = {{0x81, true, UsbTransferType::Interrupt, 16, 8},
                     {0x02, false, UsbTransferType::Bulk, 512, 0},
                     {0x84, true, UsbTransferType::Bulk, 64, 0}};
    ASSERT_EQ(withPipes->endpoints.size(), std::size(endpoints));
    for (std::size_t i = 0; i < std::size(endpoints); ++i) {
        SCOPED_TRACE(i);
        const UsbEndpoint& endpoint = withPipes->endpoints[i];
        EXPECT_EQ(endpoint.address, endpoints[i].address);
        EXPECT_EQ(endpoint.isIn(), endpoints[i].in);
        EXPECT_EQ(endpoint.transferType(), endpoints[i].type);
        EXPECT_EQ(endpoint.maxPacketSize, endpoints[i].maxPacketSize);
        EXPECT_EQ(endpoint.interval, endpoints[i].interval);
    }
    EXPECT_EQ(configuration.findSetting(2, 2), nullptr);
    EXPECT_EQ(configuration.findSetting(1, 0), nullptr);
}

// A claim leaves the interface in the setting it is in (0 after every release): libusb is asked
// for SET_INTERFACE only when a setting is selected.
TEST_F(LibusbInterfaceTest, AClaimSelectsNoSettingAndASelectionReachesThePrinter) {
    // Claimed by interface number 2, though it is the second interface in the array.
    ASSERT_EQ(handle_->claimInterface(2), UsbResult::Ok);
    EXPECT_EQ(printer_->claimedInterfaces(), std::vector<std::uint8_t>{2});
    EXPECT_TRUE(printer_->alternateSettingSelections().empty());
    std::uint8_t value = 0;
    ASSERT_EQ(handle_->configurationValue(value), UsbResult::Ok);
    EXPECT_EQ(value, kConfigurationValue);

    ASSERT_EQ(handle_->setAlternateSetting(2, 1), UsbResult::Ok);
    EXPECT_EQ(printer_->alternateSetting(2), 1) << "the printer was told";
    // Setting 7 is still sent and recorded, as the selections show, but the printer refuses it and
    // stays in setting 1.
    EXPECT_EQ(handle_->setAlternateSetting(2, 7), UsbResult::NotFound);
    EXPECT_EQ(printer_->alternateSetting(2), 1) << "a refused setting changes nothing";
    EXPECT_EQ(printer_->alternateSettingSelections(), (Selections{{2, 1}, {2, 7}}));

    // Closing the handle releases the claim and the interface returns to setting 0.
    handle_.reset();
    EXPECT_TRUE(printer_->claimedInterfaces().empty());
    EXPECT_EQ(printer_->alternateSetting(2), 0) << "given back in setting 0";
}

TEST_F(LibusbInterfaceTest, AClaimOfAnInterfaceTheDeviceLacksIsNotFound) {
    // Interface 5 is not in the configuration: nothing is claimed.
    EXPECT_EQ(handle_->claimInterface(5), UsbResult::NotFound);
    EXPECT_TRUE(printer_->claimedInterfaces().empty());
}

} // namespace
} // namespace tov::testing

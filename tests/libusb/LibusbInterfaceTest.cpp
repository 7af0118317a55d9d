#include "UmockdevFixture.h"

#include <string>
#include <vector>

namespace tov::testing {
namespace {

constexpr std::uint8_t kConfigurationValue = 2;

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
    void SetUp() override {
        UmockdevFixture::SetUp();
        printer_ = attach(unusualPrinter());
        device_ = firstDevice();
        ASSERT_NE(device_, 0U);
        ASSERT_EQ(platform_.openDevice(device_), kUsbSuccess);
    }

    std::vector<std::uint8_t> interfaceNumbers(const UsbInterfaceRequest& request) {
        UsbRef iterator = 0;
        EXPECT_EQ(platform_.createInterfaceIterator(device_, request, &iterator), kUsbSuccess);
        std::vector<std::uint8_t> numbers;
        for (UsbRef entry = platform_.iteratorNext(iterator); entry != 0;
             entry = platform_.iteratorNext(iterator)) {
            UsbRef interface = 0;
            EXPECT_EQ(platform_.createInterfaceInterface(entry, &interface), kUsbSuccess);
            std::uint8_t number = 0;
            EXPECT_EQ(platform_.getInterfaceNumber(interface, &number), kUsbSuccess);
            numbers.push_back(number);
            platform_.releaseObject(interface);
            platform_.releaseObject(entry);
        }
        platform_.releaseObject(iterator);
        return numbers;
    }

    std::shared_ptr<VirtualPrinter> printer_;
    UsbRef device_ = 0;
};

TEST_F(LibusbInterfaceTest, IteratorListsInterfaceNumbersMatchingTheRequest) {
    const struct {
        const char* name;
        UsbInterfaceRequest request;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        {"printer, any setting", kPrinterRequest, {2}},
        {"anything", {}, {0, 2}},
        {"vendor class",
         {0xFF, kUsbFindInterfaceDontCare, kUsbFindInterfaceDontCare, kUsbFindInterfaceDontCare},
         {0}},
        {"printer, setting 1", {7, 1, 2, 1}, {2}},
        {"printer, setting 5", {7, 1, 2, 5}, {}},
        {"unidirectional printer", {7, 1, 1, kUsbFindInterfaceDontCare}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(interfaceNumbers(c.request), c.expected);
    }
}

TEST_F(LibusbInterfaceTest, SettingsAndPipesComeFromTheDescriptorsByNumber) {
    const UsbRef interface = firstInterface(device_, kPrinterRequest);
    ASSERT_EQ(platform_.openInterface(interface), kUsbSuccess);
    std::uint8_t value = 0xEE;
    EXPECT_EQ(platform_.getInterfaceNumber(interface, &value), kUsbSuccess);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(platform_.getConfigurationValue(interface, &value), kUsbSuccess);
    EXPECT_EQ(value, kConfigurationValue);
    EXPECT_EQ(platform_.getAlternateSetting(interface, &value), kUsbSuccess);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(platform_.getNumEndpoints(interface, &value), kUsbSuccess);
    EXPECT_EQ(value, 0) << "setting 0 has no endpoints, although it comes second";
    UsbPipeProperties pipe;
    EXPECT_EQ(platform_.getPipeProperties(interface, 1, &pipe), kUsbBadArgument);

    ASSERT_EQ(platform_.setAlternateInterface(interface, 1), kUsbSuccess);
    EXPECT_EQ(printer_->alternateSetting(2), 1) << "the printer was told";
    EXPECT_EQ(platform_.getAlternateSetting(interface, &value), kUsbSuccess);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(platform_.getNumEndpoints(interface, &value), kUsbSuccess);
    EXPECT_EQ(value, 3);

    const struct {
        std::uint8_t pipeRef;
        UsbDirection direction;
        std::uint8_t number;
        UsbTransferType type;
        std::uint16_t maxPacketSize;
        std::uint8_t interval;
    } pipes[] = {{1, UsbDirection::In, 1, UsbTransferType::Interrupt, 16, 8},
                 {2, UsbDirection::Out, 2, UsbTransferType::Bulk, 512, 0},
                 {3, UsbDirection::In, 4, UsbTransferType::Bulk, 64, 0}};
    for (const auto& expected : pipes) {
        SCOPED_TRACE(static_cast<int>(expected.pipeRef));
        ASSERT_EQ(platform_.getPipeProperties(interface, expected.pipeRef, &pipe), kUsbSuccess);
        EXPECT_EQ(pipe.direction, expected.direction);
        EXPECT_EQ(pipe.number, expected.number);
        EXPECT_EQ(pipe.transferType, expected.type);
        EXPECT_EQ(pipe.maxPacketSize, expected.maxPacketSize);
        EXPECT_EQ(pipe.interval, expected.interval);
    }
    EXPECT_EQ(platform_.getPipeProperties(interface, 0, &pipe), kUsbBadArgument);
    EXPECT_EQ(platform_.getPipeProperties(interface, 4, &pipe), kUsbBadArgument);

    EXPECT_EQ(platform_.setAlternateInterface(interface, 7), kUsbBadArgument);
    EXPECT_EQ(platform_.getAlternateSetting(interface, &value), kUsbSuccess);
    EXPECT_EQ(value, 1) << "a refused setting changes nothing";
}

TEST_F(LibusbInterfaceTest, ClosingTheInterfaceKeepsTheDeviceHoldingIt) {
    const UsbRef interface = firstInterface(device_, kPrinterRequest);
    ASSERT_EQ(platform_.openInterface(interface), kUsbSuccess);
    ASSERT_EQ(platform_.setAlternateInterface(interface, 1), kUsbSuccess);
    platform_.closeInterface(interface);
    EXPECT_EQ(printer_->claimedInterfaces(), std::vector<std::uint8_t>{2});

    ASSERT_EQ(platform_.openInterface(interface), kUsbSuccess);
    std::uint8_t setting = 0xEE;
    EXPECT_EQ(platform_.getAlternateSetting(interface, &setting), kUsbSuccess);
    EXPECT_EQ(setting, 0);
    EXPECT_EQ(printer_->alternateSetting(2), 0) << "an open starts from setting 0 on the device too";

    platform_.closeDevice(device_);
    EXPECT_EQ(printer_->claimedInterfaces(), std::vector<std::uint8_t>{});
    EXPECT_EQ(platform_.getAlternateSetting(interface, &setting), kUsbSuccess);
    EXPECT_EQ(platform_.setAlternateInterface(interface, 1), kUsbError) << "the device is closed";
}

} // namespace
} // namespace tov::testing

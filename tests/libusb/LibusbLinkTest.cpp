#include "FileAccessOverride.h"
#include "UmockdevFixture.h"
#include "link/DeviceId.h"
#include "link/TOVSendReadUSB.h"

#include <functional>
#include <string>
#include <vector>

namespace tov::testing {
namespace {

// The printer link on the libusb platform, over umockdev: the program's own path to a printer.
class LibusbLinkTest : public UmockdevFixture {
protected:
    TOVSendReadUSB link_{platform_, clock_};
};

TEST_F(LibusbLinkTest, FindOpenIdentifyWriteClose) {
    PrinterDescription description = PrinterDescription::standard(kProductID);
    description.configuration.interfaces[0].kernelDriverBound = true;
    const auto printer = attach(description);

    ASSERT_EQ(link_.findUSBDeviceWithProductID(kProductID), Status::Success);
    ASSERT_EQ(link_.openUSBPortWithProductID(kProductID), Status::Success);
    EXPECT_FALSE(printer->kernelDriverBound(0)) << "the link seized the printer from its driver";
    EXPECT_EQ(link_.tovOutPipeRef(), 1);
    EXPECT_EQ(link_.tovInPipeRef(), 2);

    DeviceId model;
    ASSERT_EQ(link_.getPrinterInformationWithDeviceModel(model), Status::Success);
    EXPECT_EQ(model.text(), printer->deviceId().text());
    EXPECT_EQ(model.model(), printer->deviceId().model);
    EXPECT_EQ(model.statusText(), printer->deviceId().status);
    EXPECT_EQ(printer->controlRequests().back(), (SetupPacket{0xA1, 0, 0, 0x0000, 256}));

    std::vector<std::uint8_t> block(4096);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(i % 251);
    }
    const long length = static_cast<long>(block.size());
    ASSERT_EQ(link_.sendRomDataBytes(block.data(), &length), Status::Success);
    EXPECT_EQ(link_.tovWriteSize(), block.size());
    EXPECT_EQ(printer->bulkOutTransfers(), std::vector<std::vector<std::uint8_t>>{block});

    EXPECT_EQ(link_.closeUSBPort(), Status::Success);
    EXPECT_FALSE(link_.tovIsOpenUSBPort());
    EXPECT_EQ(platform_.heldReferenceCount(), 0U) << "no references left";
    EXPECT_TRUE(printer->claimedInterfaces().empty());
    EXPECT_TRUE(printer->kernelDriverBound(0)) << "the driver has the printer back";
}

// How the link's find and open end on the real platform.
struct OpenOutcome {
    std::string name;
    std::vector<PrinterDescription> printers;
    std::function<void(VirtualPrinter&)> fault;
    Status find;
    Status open;

    friend void PrintTo(const OpenOutcome& testCase, std::ostream* out) { *out << testCase.name; }
};

class LibusbLinkOpenTest : public LibusbLinkTest, public ::testing::WithParamInterface<OpenOutcome> {};

TEST_P(LibusbLinkOpenTest, FindAndOpenStatuses) {
    for (const PrinterDescription& description : GetParam().printers) {
        GetParam().fault(*bus_.attach(description));
    }
    testbed_.sync();
    EXPECT_EQ(link_.findUSBDeviceWithProductID(kProductID), GetParam().find);
    {
        const WithoutFileAccessOverride asUser; // as the desktop user runs it
        EXPECT_EQ(link_.openUSBPortWithProductID(kProductID), GetParam().open);
    }
    EXPECT_EQ(link_.closeUSBPort(), Status::Success);
    EXPECT_EQ(platform_.heldReferenceCount(), 0U);
}

PrinterDescription standard() {
    return PrinterDescription::standard(kProductID);
}

PrinterDescription printerInterfaceNumbered(std::uint8_t number) {
    PrinterDescription description = standard();
    description.configuration.interfaces[0].number = number;
    return description;
}

void noFault(VirtualPrinter&) {
}

INSTANTIATE_TEST_SUITE_P(
    Printers, LibusbLinkOpenTest,
    ::testing::Values(
        OpenOutcome{"NoneAttached", {}, noFault, Status::PrinterNotFound, Status::PrinterNotFound},
        OpenOutcome{
            "TwoAttached", {standard(), standard()}, noFault, Status::SeveralPrinters, Status::Success},
        OpenOutcome{"HeldByAnotherProgramForGood",
                    {standard()},
                    [](VirtualPrinter& p) { p.holdByOtherClient(std::nullopt); },
                    Status::Success,
                    Status::PrinterNotFound},
        OpenOutcome{"HeldByAnotherProgramForFourTries",
                    {standard()},
                    [](VirtualPrinter& p) { p.holdByOtherClient(4); },
                    Status::Success,
                    Status::Success},
        OpenOutcome{"PrinterInterfaceNumberedTwo",
                    {printerInterfaceNumbered(2)},
                    noFault,
                    Status::Success,
                    Status::PrinterNotFound},
        OpenOutcome{"NoRightToOpen",
                    {standard()},
                    [](VirtualPrinter& p) { p.setAccessDenied(true); },
                    Status::Success,
                    Status::PrinterNotFound}),
    [](const auto& testInfo) { return testInfo.param.name; });

} // namespace
} // namespace tov::testing

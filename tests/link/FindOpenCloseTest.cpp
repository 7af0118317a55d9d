/*
 * Drives the USB link's find, open and close against a simulated bus, platform and clock, with one
 * table row per situation. Each row builds a fresh VirtualUsb, arranges printers or platform
 * faults, builds a TOVSendReadUSB over the simulated platform and clock, calls one entry point and
 * reads the link's state back through its tov accessors. Find is expected to count matching
 * printers and keep nothing. Open is checked for its status, the references it holds, its
 * one-second waits and the pipe references it picks. Close is expected to release all of it, and
 * every row ends with usb.expectNothingHeld(), so a leak fails the row that caused it.
 */
#include "link/TOVSendReadUSB.h"
#include "tests/sim/support/PrinterBuilders.h"
#include "tests/sim/support/VirtualUsb.h"

#include <functional>
#include <gtest/gtest.h>

namespace tov {
namespace {

// Every find and open below asks for this ID, and a printer attached without a description carries
// it, as the "one" row finding it shows.
constexpr std::uint16_t kProductID = VirtualUsb::kProductID;

// One find row. arrange shapes the bus before the link exists, and expected is what
// findUSBDeviceWithProductID must answer.
struct FindCase {
    const char* name;
    std::function<void(VirtualUsb&)> arrange;
    Status expected;
};

TEST(FindUSBDevice, CountsTheMatchingPrintersAndHoldsNothing) {
    const FindCase cases[] = {
        {"none attached", [](VirtualUsb&) {}, Status::PrinterNotFound},
        {"one", [](VirtualUsb& usb) { usb.attach(); }, Status::Success},
        {"two with the product ID", [](VirtualUsb& usb) { usb.attach(), usb.attach(); },
         Status::SeveralPrinters},
        {"three, one of another product",
         [](VirtualUsb& usb) {
             // Two printers carry the asked ID and the middle one carries 0x10A1, so two match and
             // the answer is SeveralPrinters: only matching products are counted.
             usb.attach(), usb.attach(PrinterDescription::standard(0x10A1)), usb.attach();
         },
         Status::SeveralPrinters},
        {"only another product", [](VirtualUsb& usb) { usb.attach(PrinterDescription::standard(0x10A1)); },
         Status::PrinterNotFound},
        {"only another vendor",
         [](VirtualUsb& usb) {
             // Same product ID under another vendor ID; the row expects PrinterNotFound, so a
             // match needs the vendor as well as the product.
             PrinterDescription other = PrinterDescription::standard(kProductID);
             other.device.vendorID = 0x0001;
             usb.attach(other);
         },
         Status::PrinterNotFound},
        {"away from the bus", [](VirtualUsb& usb) { usb.attach()->leaveBus(); }, Status::PrinterNotFound},
        {"registry fails",
         [](VirtualUsb& usb) {
             usb.attach();
             // A failing registry open or device match is answered as PrinterNotFound by find,
             // with no status of its own.
             usb.platform.setFault(SimPlatformFault::OpenRegistry, true);
         },
         Status::PrinterNotFound},
        {"lookup fails",
         [](VirtualUsb& usb) {
             usb.attach();
             usb.platform.setFault(SimPlatformFault::MatchDevices, true);
         },
         Status::PrinterNotFound},
    };
    // Each row gets its own VirtualUsb, so printers and faults never carry into the next row.
    for (const FindCase& row : cases) {
        SCOPED_TRACE(row.name);
        VirtualUsb usb;
        row.arrange(usb);
        // The link is built after arrange, so it meets the bus exactly as the row left it.
        TOVSendReadUSB link(usb.platform, usb.clock);
        EXPECT_EQ(link.findUSBDeviceWithProductID(kProductID), row.expected);
        // Whatever find answers, the link keeps no device reference and no open port afterwards.
        EXPECT_EQ(link.tovExisting(), 0U);
        EXPECT_EQ(link.tovUSBDeviceRef(), 0U);
        EXPECT_FALSE(link.tovIsOpenUSBPort());
        usb.expectNothingHeld();
    }
}

// One open row: the status and link state right after openUSBPortWithProductID, before the close
// that every row then does.
struct OpenCase {
    const char* name;
    std::function<void(VirtualUsb&)> arrange;
    Status expected;
    bool holdsAfterOpen;        // tovIsOpenUSBPort
    std::size_t referencesHeld; // references the link holds right after the open
    // Sleeps on the simulated clock while the open waits for the printer; the loop checks that
    // each lasts one second.
    int seizeWaits;
    // Pipe references chosen by the open: the 1-based position of the endpoint in the chosen
    // setting, or 0 for a direction left without a bulk pipe.
    std::uint8_t outPipeRef;
    std::uint8_t inPipeRef;
};

// Attaches a printer with the shared product ID and exactly the given interfaces.
void attachWith(VirtualUsb& usb, std::vector<InterfaceDescription> interfaces) {
    usb.attach(printerWith(kProductID, std::move(interfaces)));
}

// Attaches a standard printer held by another client for the given number of open attempts;
// nullopt holds it for ever.
void holdFor(VirtualUsb& usb, std::optional<unsigned> attempts) {
    usb.attach()->holdByOtherClient(attempts);
}

// registry + device list; + device + interface list; + interface
constexpr std::size_t kLookupHeld = 2;
// A failure after the device is reached leaves kDeviceHeld and a full open leaves kAllHeld; the
// loop also derives the expected tovStatus from these counts.
constexpr std::size_t kDeviceHeld = 4;
constexpr std::size_t kAllHeld = 5;

TEST(OpenUSBPort, AnswersEachStatusAndNeverLeaks) {
    // Alternate setting 1 for one row: position 5 is bulk-in 0x85, position 9 is bulk-out 0x09 and
    // the rest are interrupt-in 0x8A, so that row expects out pipe 9 and in pipe 5.
    std::vector<EndpointDescription> thirteen;
    for (std::uint8_t n = 1; n <= 13; ++n) {
        thirteen.push_back(n == 5   ? bulkEndpoint(0x85)
                           : n == 9 ? bulkEndpoint(0x09)
                                    : interruptEndpoint(0x8A));
    }
    // A failed registry open or lookup leaves nothing and tovIsOpenUSBPort false, while "none
    // attached" and later failures report the port open with the lookup references held. Holds of
    // 1, 3 or 5 attempts open after that many one-second waits; a hold of 6 attempts or for ever
    // gives up after 5 waits with PrinterNotFound.
    const OpenCase cases[] = {
        {"standard printer", [](VirtualUsb& usb) { usb.attach(); }, Status::Success, true, kAllHeld, 0, 1,
         2},
        {"none attached", [](VirtualUsb&) {}, Status::PrinterNotFound, true, kLookupHeld, 0, 0, 0},
        {"registry fails",
         [](VirtualUsb& usb) {
             usb.attach();
             usb.platform.setFault(SimPlatformFault::OpenRegistry, true);
         },
         Status::RegistryFailed, false, 0, 0, 0, 0},
        {"lookup fails",
         [](VirtualUsb& usb) {
             usb.attach();
             usb.platform.setFault(SimPlatformFault::MatchDevices, true);
         },
         Status::RegistryFailed, false, 0, 0, 0, 0},
        {"device interface cannot be made",
         [](VirtualUsb& usb) {
             // The device interface cannot be created, so only the lookup's two references stay
             // and the answer is PrinterNotFound.
             usb.attach();
             usb.platform.setFault(SimPlatformFault::CreateDeviceInterface, true);
         },
         Status::PrinterNotFound, true, kLookupHeld, 0, 0, 0},
        {"no access right", [](VirtualUsb& usb) { usb.attach()->setAccessDenied(true); },
         Status::PrinterNotFound, true, kLookupHeld, 0, 0, 0},
        {"kernel driver bound",
         [](VirtualUsb& usb) {
             // A printer whose interface 0 has a kernel driver bound still opens; the row expects
             // one one-second wait.
             attachWith(usb, {printerInterface(
                                 0, {printerSetting(0, {bulkEndpoint(0x01), bulkEndpoint(0x82)})}, true)});
         },
         Status::Success, true, kAllHeld, 1, 1, 2},
        {"held for 1 attempt", [](VirtualUsb& usb) { holdFor(usb, 1); }, Status::Success, true, kAllHeld, 1,
         1, 2},
        {"held for 3 attempts", [](VirtualUsb& usb) { holdFor(usb, 3); }, Status::Success, true, kAllHeld, 3,
         1, 2},
        {"held for 5 attempts", [](VirtualUsb& usb) { holdFor(usb, 5); }, Status::Success, true, kAllHeld, 5,
         1, 2},
        {"held for 6 attempts", [](VirtualUsb& usb) { holdFor(usb, 6); }, Status::PrinterNotFound, true,
         kLookupHeld, 5, 0, 0},
        {"held for ever", [](VirtualUsb& usb) { holdFor(usb, std::nullopt); }, Status::PrinterNotFound, true,
         kLookupHeld, 5, 0, 0},
        {"interface list cannot be made",
         [](VirtualUsb& usb) {
             usb.attach();
             // Failing to list the device's interfaces is the one row here answering
             // DeviceIdUnreadable.
             usb.platform.setFault(SimPlatformFault::CreateInterfaceIterator, true);
         },
         Status::DeviceIdUnreadable, true, kLookupHeld, 0, 0, 0},
        {"no bidirectional printer interface",
         [](VirtualUsb& usb) {
             // A setting with a bulk-out pipe alone is refused; the device's four references stay
             // until close.
             attachWith(usb, {printerInterface(0, {printerSetting(0, {bulkEndpoint(0x01)}, 1)})});
         },
         Status::PrinterNotFound, true, kDeviceHeld, 0, 0, 0},
        {"interface number 2",
         [](VirtualUsb& usb) {
             // Interface number 2 is refused even with both bulk pipes; the next row shows
             // interface 1 beside it opening.
             attachWith(usb,
                        {printerInterface(2, {printerSetting(0, {bulkEndpoint(0x01), bulkEndpoint(0x82)})})});
         },
         Status::PrinterNotFound, true, kDeviceHeld, 0, 0, 0},
        {"interfaces 2 and 1: 1 is taken",
         [](VirtualUsb& usb) {
             attachWith(usb,
                        {printerInterface(2, {printerSetting(0, {bulkEndpoint(0x03), bulkEndpoint(0x84)})}),
                         printerInterface(1, {printerSetting(0, {bulkEndpoint(0x01), bulkEndpoint(0x82)})})});
         },
         Status::Success, true, kAllHeld, 0, 1, 2},
        {"interface cannot be made",
         [](VirtualUsb& usb) {
             usb.attach();
             usb.platform.setFault(SimPlatformFault::CreateInterfaceInterface, true);
         },
         Status::PrinterNotFound, true, kDeviceHeld, 0, 0, 0},
        {"several bulk pipes: the lowest of each direction",
         [](VirtualUsb& usb) {
             // Positions are 1 interrupt 0x83, 2 bulk-out 0x02, 3 bulk-in 0x84, 4 bulk-out 0x01, 5
             // bulk-in 0x82; the expected out 2 and in 3 are the first bulk pipe of each
             // direction, so "lowest" means lowest position, not lowest address.
             attachWith(usb,
                        {printerInterface(0, {printerSetting(0, {interruptEndpoint(0x83), bulkEndpoint(0x02),
                                                                 bulkEndpoint(0x84), bulkEndpoint(0x01),
                                                                 bulkEndpoint(0x82)})})});
         },
         Status::Success, true, kAllHeld, 0, 2, 3},
        {"no bulk-in pipe",
         [](VirtualUsb& usb) {
             // With no bulk-in pipe the open still succeeds: out pipe 2, in pipe 0.
             attachWith(usb, {printerInterface(
                                 0, {printerSetting(0, {interruptEndpoint(0x81), bulkEndpoint(0x02)})})});
         },
         Status::Success, true, kAllHeld, 0, 2, 0},
        {"endpoints only in alternate setting 1 (13 of them)",
         [&](VirtualUsb& usb) {
             // Setting 0 has no endpoints, so setting 1 is used, and its thirteen endpoints give
             // out 9 and in 5.
             attachWith(usb, {printerInterface(0, {printerSetting(0, {}), printerSetting(1, thirteen)})});
         },
         Status::Success, true, kAllHeld, 0, 9, 5},
        {"endpoints only in alternate setting 1 (fewer than 13)",
         [](VirtualUsb& usb) {
             // Setting 1 with only two endpoints is refused, yet the pipes 1 and 2 found by the
             // scan stay recorded.
             attachWith(usb,
                        {printerInterface(0, {printerSetting(0, {}),
                                              printerSetting(1, {bulkEndpoint(0x01), bulkEndpoint(0x82)})})});
         },
         Status::PrinterNotFound, true, kDeviceHeld, 0, 1, 2},
        {"no endpoint and no alternate setting 1",
         [](VirtualUsb& usb) { attachWith(usb, {printerInterface(0, {printerSetting(0, {})})}); },
         Status::PrinterNotFound, true, kDeviceHeld, 0, 0, 0},
        {"descriptor states 200 endpoints but has 2",
         [](VirtualUsb& usb) {
             // The stated count of 200 disagrees with the two endpoints present; the row expects
             // refusal with pipes 1 and 2 still recorded.
             AlternateSettingDescription lying = printerSetting(0, {bulkEndpoint(0x01), bulkEndpoint(0x82)});
             lying.statedEndpointCount = 200;
             attachWith(usb, {printerInterface(0, {lying})});
         },
         Status::PrinterNotFound, true, kDeviceHeld, 0, 1, 2},
        {"unconfigured device", [](VirtualUsb& usb) { usb.attach()->setConfigured(false); },
         Status::PrinterNotFound, true, kDeviceHeld, 0, 0, 0},
    };
    // Each row opens, checks, then closes, so close is tried after every kind of open outcome.
    for (const OpenCase& row : cases) {
        SCOPED_TRACE(row.name);
        VirtualUsb usb;
        row.arrange(usb);
        TOVSendReadUSB link(usb.platform, usb.clock);

        EXPECT_EQ(link.openUSBPortWithProductID(kProductID), row.expected);
        EXPECT_EQ(link.tovIsOpenUSBPort(), row.holdsAfterOpen);
        EXPECT_EQ(usb.platform.liveReferences(), row.referencesHeld);
        EXPECT_EQ(usb.clock.sleeps(), row.seizeWaits);
        // Together with the sleep count, this pins each wait to exactly one second of simulated
        // time.
        EXPECT_DOUBLE_EQ(usb.clock.sleptSeconds(), 1.0 * row.seizeWaits);
        EXPECT_EQ(link.tovOutPipeRef(), row.outPipeRef);
        EXPECT_EQ(link.tovInPipeRef(), row.inPipeRef);
        EXPECT_EQ(link.tovUSBDeviceRef(), 0U);
        // tovStatus follows how far the open got: 3 with all five references ("standard printer"),
        // 1 with the device's four ("interface number 2"), 0 otherwise ("none attached").
        EXPECT_EQ(link.tovStatus(), row.referencesHeld == kAllHeld      ? 3
                                    : row.referencesHeld == kDeviceHeld ? 1
                                                                        : 0);

        // Close answers Success from every state the open left and brings status, master port,
        // device list and iterator back to 0.
        EXPECT_EQ(link.closeUSBPort(), Status::Success);
        EXPECT_FALSE(link.tovIsOpenUSBPort());
        EXPECT_EQ(link.tovStatus(), 0);
        EXPECT_EQ(link.tovMasterPort(), 0U);
        EXPECT_EQ(link.tovExisting(), 0U);
        EXPECT_EQ(link.tovIterator(), 0U);
        usb.expectNothingHeld();
    }
}

TEST(OpenUSBPort, KernelDriverIsDetachedWhileOpenAndBoundAgainAtClose) {
    VirtualUsb usb;
    auto printer = usb.attach(printerWith(
        kProductID,
        {printerInterface(0, {printerSetting(0, {bulkEndpoint(0x01), bulkEndpoint(0x82)})}, true)}));
    TOVSendReadUSB link(usb.platform, usb.clock);
    ASSERT_EQ(link.openUSBPortWithProductID(kProductID), Status::Success);
    EXPECT_FALSE(printer->kernelDriverBound(0));
    // Open claims exactly interface 0, the interface whose kernel driver it detached.
    EXPECT_EQ(printer->claimedInterfaces(), std::vector<std::uint8_t>{0});
    EXPECT_EQ(link.closeUSBPort(), Status::Success);
    EXPECT_TRUE(printer->kernelDriverBound(0));
    usb.expectNothingHeld();
}

TEST(OpenUSBPort, TwoPrintersTheFirstThatOpensIsUsed) {
    struct Case {
        const char* name;
        // 0 attempts leaves the first printer free; nullopt holds it for ever.
        std::optional<unsigned> firstHeldFor;
        bool firstRefusesItsInterface;
        Status expected;
        // Index of the printer expected to have the link as its one client: 0 is the first
        // attached, 1 the second.
        int openedPrinter;
        int seizeWaits;
    };
    const Case cases[] = {
        {"both free: the first", 0, false, Status::Success, 0, 0},
        {"the first held for ever: the second", std::nullopt, false, Status::Success, 1, 5},
        // The first one opened, so its failed interface search ends the open.
        {"the first has interface 2 only: no other is tried", 0, true, Status::PrinterNotFound, 0, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        VirtualUsb usb;
        auto first = usb.attach(
            row.firstRefusesItsInterface
                ? printerWith(kProductID, {printerInterface(2, {printerSetting(0, {bulkEndpoint(0x01)})})})
                : PrinterDescription::standard(kProductID));
        // Every row calls holdByOtherClient, a free first printer with 0 attempts.
        first->holdByOtherClient(row.firstHeldFor);
        auto second = usb.attach();
        TOVSendReadUSB link(usb.platform, usb.clock);

        EXPECT_EQ(link.openUSBPortWithProductID(kProductID), row.expected);
        // In the third row the first printer keeps the link as its client even though the open
        // failed, until the close below.
        EXPECT_EQ(first->clientCount(), row.openedPrinter == 0 ? 1U : 0U);
        EXPECT_EQ(second->clientCount(), row.openedPrinter == 1 ? 1U : 0U);
        EXPECT_EQ(usb.clock.sleeps(), row.seizeWaits);
        EXPECT_EQ(link.closeUSBPort(), Status::Success);
        usb.expectNothingHeld();
    }
}

TEST(OpenUSBPort, ARefusedInterfaceIsClosedBeforeTheNextIsTried) {
    VirtualUsb usb;
    // Interface 0 has an empty setting 0 and a setting 1 with a single bulk-out 0x03; interface 1
    // has bulk-out 0x01 and bulk-in 0x82.
    auto printer = usb.attach(printerWith(
        kProductID, {printerInterface(0, {printerSetting(0, {}), printerSetting(1, {bulkEndpoint(0x03)})}),
                     printerInterface(1, {printerSetting(0, {bulkEndpoint(0x01), bulkEndpoint(0x82)})})}));
    TOVSendReadUSB link(usb.platform, usb.clock);
    ASSERT_EQ(link.openUSBPortWithProductID(kProductID), Status::Success);
    // Interface 0 failed its pipe scan after alternate setting 1 was chosen: it was put back.
    EXPECT_EQ(printer->alternateSetting(0), 0);
    EXPECT_EQ(usb.platform.liveReferences(), kAllHeld);
    // The bulk-out reference of the refused interface stays, as the scan keeps what it found.
    EXPECT_EQ(link.tovOutPipeRef(), 1);
    EXPECT_EQ(link.tovInPipeRef(), 2);
    EXPECT_EQ(link.closeUSBPort(), Status::Success);
    usb.expectNothingHeld();
}

TEST(CloseUSBPort, OnAClosedLinkChangesNothing) {
    VirtualUsb usb;
    usb.attach();
    TOVSendReadUSB link(usb.platform, usb.clock);
    // Closing a link that was never opened answers Success.
    EXPECT_EQ(link.closeUSBPort(), Status::Success);
    ASSERT_EQ(link.openUSBPortWithProductID(kProductID), Status::Success);
    ASSERT_EQ(link.closeUSBPort(), Status::Success);
    // A second close of the same link also answers Success.
    EXPECT_EQ(link.closeUSBPort(), Status::Success);
    EXPECT_FALSE(link.tovIsOpenUSBPort());
    // Pipe references survive close: the standard printer's out 1 and in 2 are still reported.
    EXPECT_EQ(link.tovOutPipeRef(), 1);
    EXPECT_EQ(link.tovInPipeRef(), 2);
    usb.expectNothingHeld();
}

TEST(CloseUSBPort, ReopeningKeepsThePipeReferencesOfTheFirstOpen) {
    VirtualUsb usb;
    auto first = usb.attach();
    TOVSendReadUSB link(usb.platform, usb.clock);
    ASSERT_EQ(link.openUSBPortWithProductID(kProductID), Status::Success);
    ASSERT_EQ(link.closeUSBPort(), Status::Success);

    // The same product ID comes back with its bulk pipes at other references.
    usb.bus.detach(first);
    // The new positions are 1 interrupt 0x83, 2 bulk-in 0x84, 3 bulk-out 0x05; a fresh scan would
    // give out 3, yet the link keeps out 1 from the first open.
    usb.attach(printerWith(
        kProductID, {printerInterface(0, {printerSetting(0, {interruptEndpoint(0x83), bulkEndpoint(0x84),
                                                             bulkEndpoint(0x05)})})}));
    ASSERT_EQ(link.openUSBPortWithProductID(kProductID), Status::Success);
    EXPECT_EQ(link.tovOutPipeRef(), 1);
    EXPECT_EQ(link.tovInPipeRef(), 2);
    EXPECT_EQ(link.closeUSBPort(), Status::Success);
    usb.expectNothingHeld();
}

TEST(OpenUSBPort, AnOpenOverAnOpenLinkLosesNothing) {
    VirtualUsb usb;
    usb.attach();
    TOVSendReadUSB link(usb.platform, usb.clock);
    ASSERT_EQ(link.openUSBPortWithProductID(kProductID), Status::Success);
    // Opening an open link again still leaves five references held, not ten.
    EXPECT_EQ(link.openUSBPortWithProductID(kProductID), Status::Success);
    EXPECT_EQ(usb.platform.liveReferences(), kAllHeld);
    // A find in between neither disturbs the open nor leaves anything behind.
    EXPECT_EQ(link.findUSBDeviceWithProductID(kProductID), Status::Success);
    EXPECT_EQ(usb.platform.liveReferences(), kAllHeld);
    EXPECT_EQ(link.closeUSBPort(), Status::Success);
    usb.expectNothingHeld();
}

TEST(TOVSendReadUSB, DestroyingAnOpenLinkReleasesEverything) {
    VirtualUsb usb;
    auto printer = usb.attach(printerWith(
        kProductID,
        {printerInterface(0, {printerSetting(0, {bulkEndpoint(0x01), bulkEndpoint(0x82)})}, true)}));
    {
        // The link's destructor runs at the closing brace with the port still open and must
        // release everything on its own.
        TOVSendReadUSB link(usb.platform, usb.clock);
        ASSERT_EQ(link.openUSBPortWithProductID(kProductID), Status::Success);
        ASSERT_FALSE(printer->kernelDriverBound(0));
    }
    usb.expectNothingHeld();
}

TEST(TOVSendReadUSB, ANewLinkIsClosedWithOurVendorID) {
    VirtualUsb usb;
    // A const link: the accessors below must be callable on it.
    const TOVSendReadUSB link(usb.platform, usb.clock);
    EXPECT_EQ(link.tovUSBVender(), PrinterDescription::standard(kProductID).device.vendorID);
    EXPECT_EQ(link.tovStatus(), 0);
    EXPECT_FALSE(link.tovIsOpenUSBPort());
    EXPECT_EQ(link.tovInPipeRef(), 0);
    EXPECT_EQ(link.tovOutPipeRef(), 0);
}

} // namespace
} // namespace tov

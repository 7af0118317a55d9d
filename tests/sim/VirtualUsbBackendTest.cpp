/*
 * Tests the in-process USB backend against virtual printers on a virtual bus. Listing should
 * report descriptors the way a host stack reads them, and opening checks the device key and that
 * the printer is still present. Handles take and return kernel drivers and claims, and transfers
 * reach the printer along with their timeouts. Most tests build a VirtualUsb, attach printers made
 * with the builder helpers, and open one through openFirst. They then compare the backend's
 * results with what the printer recorded, and faults set on the backend or the printer turn chosen
 * calls into errors.
 */
#include "sim/VirtualUsbBackend.h"

#include "tests/sim/support/PrinterBuilders.h"
#include "tests/sim/support/VirtualUsb.h"

#include <array>
#include <gtest/gtest.h>
#include <thread>

namespace tov {
namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kProductID = VirtualUsb::kProductID;
// An unusual value, so the timeout sets that printers record can tell it apart from the 5, 20 and
// 100 ms used elsewhere.
constexpr auto kTimeout = 1234ms;

// A failed listing records a non-fatal failure but still returns whatever the backend left in the
// vector, so the test carries on.
std::vector<UsbDevice> listed(UsbBackend& backend) {
    std::vector<UsbDevice> devices;
    EXPECT_EQ(backend.listDevices(devices), UsbResult::Ok);
    return devices;
}

// The first listed device with the product ID, opened.
std::unique_ptr<UsbDeviceHandle> openFirst(UsbBackend& backend, std::uint16_t productID = kProductID) {
    // Only the first match is opened; later devices with the same product ID are ignored.
    for (const UsbDevice& device : listed(backend)) {
        if (device.productId == productID) {
            std::unique_ptr<UsbDeviceHandle> handle;
            EXPECT_EQ(backend.open(device, handle), UsbResult::Ok);
            return handle;
        }
    }
    // ADD_FAILURE does not abort, so every caller must check the returned handle for null before
    // using it.
    ADD_FAILURE() << "no device with product ID " << productID;
    return nullptr;
}

// Builds the UsbEndpoint the backend is expected to report, with the transfer type's raw value as
// its attributes byte.
UsbEndpoint endpoint(std::uint8_t address, UsbTransferType type, std::uint16_t maxPacketSize,
                     std::uint8_t interval) {
    return {.address = address,
            .attributes = static_cast<std::uint8_t>(type),
            .maxPacketSize = maxPacketSize,
            .interval = interval};
}

// The interfaces are described out of number order (2 before 0) and interface 2 lists setting 1
// before setting 0, so the expected configuration shows whether the backend keeps description
// order.
TEST(VirtualUsbBackend, ListsThePrintersOnTheBusWithTheirConfiguration) {
    VirtualUsb usb;
    AlternateSettingDescription vendorSetting = printerSetting(0, {interruptEndpoint(0x83)});
    // Overrides the printer class that printerSetting leaves in place, to see that a
    // vendor-specific class is passed through.
    vendorSetting.interfaceClass = 0xFF;
    PrinterDescription unusual = printerWith(
        kProductID, {printerInterface(2, {printerSetting(1, {bulkEndpoint(0x02)}), printerSetting(0, {})}),
                     printerInterface(0, {vendorSetting})});
    unusual.configuration.value = 3;
    usb.attach(unusual);
    // A printer away from the bus must not be listed at all.
    usb.attach(PrinterDescription::standard(0x10A1))->leaveBus();
    // An unconfigured printer is still listed, but with an empty configuration rather than none.
    usb.attach(PrinterDescription::standard(0x10A2))->setConfigured(false);

    const std::vector<UsbDevice> devices = listed(usb.backend);
    ASSERT_EQ(devices.size(), 2U) << "the one away from the bus is not listed";
    EXPECT_EQ(devices[0].vendorId, PrinterDescription::standard(kProductID).device.vendorID);
    EXPECT_EQ(devices[0].productId, kProductID);
    // Class 7, subclass 1 and protocol 2 come from printerSetting's defaults; bulk endpoints are
    // 512 bytes with interval 0, interrupt endpoints 64 bytes with interval 10, as the builders
    // make them.
    const UsbConfiguration expected{
        .value = 3,
        .settings = {{.interfaceNumber = 2,
                      .alternateSetting = 1,
                      .interfaceClass = 7,
                      .interfaceSubClass = 1,
                      .interfaceProtocol = 2,
                      .endpoints = {endpoint(0x02, UsbTransferType::Bulk, 512, 0)}},
                     {.interfaceNumber = 2,
                      .alternateSetting = 0,
                      .interfaceClass = 7,
                      .interfaceSubClass = 1,
                      .interfaceProtocol = 2,
                      .endpoints = {}},
                     {.interfaceNumber = 0,
                      .alternateSetting = 0,
                      .interfaceClass = 0xFF,
                      .interfaceSubClass = 1,
                      .interfaceProtocol = 2,
                      .endpoints = {endpoint(0x83, UsbTransferType::Interrupt, 64, 10)}}}};
    EXPECT_EQ(devices[0].activeConfiguration, expected);
    ASSERT_NE(devices[0].activeConfiguration->findSetting(2, 0), nullptr);
    EXPECT_TRUE(devices[0].activeConfiguration->findSetting(2, 0)->endpoints.empty());
    // Interface 0 has only setting 0, so asking for setting 1 must give null rather than some
    // other setting.
    EXPECT_EQ(devices[0].activeConfiguration->findSetting(0, 1), nullptr);

    EXPECT_EQ(devices[1].productId, 0x10A2);
    EXPECT_EQ(devices[1].activeConfiguration, UsbConfiguration{}) << "unconfigured: no settings";
}

TEST(VirtualUsbBackend, ReadsMisstatedEndpointCountsAsLibusbAndFailsOnDemand) {
    VirtualUsb usb;
    AlternateSettingDescription statesMore = printerSetting(0, {bulkEndpoint(0x01)});
    // Claims two endpoints while only one follows, so the configuration cannot be read whole.
    statesMore.statedEndpointCount = 2;
    AlternateSettingDescription statesFewer = printerSetting(0, {bulkEndpoint(0x01), bulkEndpoint(0x82)});
    // Claims one endpoint while two follow; the reader must stop after the stated count.
    statesFewer.statedEndpointCount = 1;
    usb.attach(printerWith(kProductID, {printerInterface(0, {statesMore})}));
    usb.attach(printerWith(kProductID, {printerInterface(0, {statesFewer})}));
    std::vector<UsbDevice> devices = listed(usb.backend);
    ASSERT_EQ(devices.size(), 2U);
    EXPECT_EQ(devices[0].activeConfiguration, std::nullopt) << "more endpoints stated than there are";
    ASSERT_NE(devices[1].activeConfiguration, std::nullopt);
    ASSERT_NE(devices[1].activeConfiguration->findSetting(0, 0), nullptr);
    EXPECT_EQ(devices[1].activeConfiguration->findSetting(0, 0)->endpoints,
              std::vector<UsbEndpoint>{endpoint(0x01, UsbTransferType::Bulk, 512, 0)})
        << "fewer endpoints stated than there are: only those";

    // Listing still succeeds under this fault; only the configurations come back as none.
    usb.backend.setFault(VirtualUsbFault::ReadConfiguration, true);
    devices = listed(usb.backend);
    ASSERT_EQ(devices.size(), 2U);
    EXPECT_EQ(devices[1].activeConfiguration, std::nullopt);

    usb.backend.setFault(VirtualUsbFault::ListDevices, true);
    EXPECT_EQ(usb.backend.listDevices(devices), UsbResult::Io);
    // A failed listing empties the vector even though it held two devices from the previous call.
    EXPECT_TRUE(devices.empty());
}

TEST(VirtualUsbBackend, OpensOnlyWhatItListedAndWhatIsStillThere) {
    VirtualUsb usb;
    auto printer = usb.attach();
    std::unique_ptr<UsbDeviceHandle> handle;
    // A key type of its own, so the backend sees a key that is not one it made.
    struct OtherKey final : UsbDeviceKey {};
    UsbDevice foreign;
    // A default UsbDevice carries no key at all.
    EXPECT_EQ(usb.backend.open(foreign, handle), UsbResult::InvalidArgument);
    foreign.key = std::make_shared<OtherKey>();
    EXPECT_EQ(usb.backend.open(foreign, handle), UsbResult::InvalidArgument);

    const std::vector<UsbDevice> before = listed(usb.backend);
    printer->leaveBus();
    printer->returnToBus();
    // Leaving and returning makes the earlier listing stale, so opening from it reports NoDevice
    // even though the printer is back.
    EXPECT_EQ(usb.backend.open(before.at(0), handle), UsbResult::NoDevice) << "listed before it came back";

    const std::vector<UsbDevice> now = listed(usb.backend);
    printer->setAccessDenied(true);
    EXPECT_EQ(usb.backend.open(now.at(0), handle), UsbResult::AccessDenied);
    printer->setAccessDenied(false);
    usb.backend.setFault(VirtualUsbFault::OpenDevice, true);
    EXPECT_EQ(usb.backend.open(now.at(0), handle), UsbResult::Io);
    usb.backend.setFault(VirtualUsbFault::OpenDevice, false);
    // None of the failed opens left a handle behind.
    EXPECT_EQ(handle, nullptr);
    // Failed opens must not leave a client, claim or handle counted anywhere.
    usb.expectNothingHeld();

    ASSERT_EQ(usb.backend.open(now.at(0), handle), UsbResult::Ok);
    EXPECT_EQ(printer->clientCount(), 1U);
    EXPECT_EQ(usb.backend.openHandleCount(), 1U);
}

TEST(VirtualUsbBackend, KernelDriverIsTakenAndGivenBackAtClose) {
    VirtualUsb usb;
    // The third argument binds a kernel driver to interface 0, as a system printer driver would
    // be.
    auto printer = usb.attach(
        printerWith(kProductID, {printerInterface(0, {printerSetting(0, {bulkEndpoint(0x01)})}, true)}));
    std::unique_ptr<UsbDeviceHandle> handle = openFirst(usb.backend);
    ASSERT_NE(handle, nullptr);
    bool active = false;
    ASSERT_EQ(handle->kernelDriverActive(0, active), UsbResult::Ok);
    EXPECT_TRUE(active);
    // The interface cannot be claimed while the kernel driver holds it.
    EXPECT_EQ(handle->claimInterface(0), UsbResult::Busy);
    EXPECT_EQ(handle->detachKernelDriver(0), UsbResult::Ok);
    EXPECT_EQ(handle->detachKernelDriver(0), UsbResult::NotFound) << "none bound any more";
    ASSERT_EQ(handle->kernelDriverActive(0, active), UsbResult::Ok);
    EXPECT_FALSE(active);
    EXPECT_EQ(handle->claimInterface(0), UsbResult::Ok);
    EXPECT_EQ(printer->claimedInterfaces(), std::vector<std::uint8_t>{0});

    // Closing the handle must release the claim and bind the kernel driver again, which
    // expectNothingHeld checks against the description.
    handle.reset();
    usb.expectNothingHeld();
    EXPECT_TRUE(printer->kernelDriverBound(0));
}

TEST(VirtualUsbBackend, HandlesGiveThePrinterBackAlsoAfterTheBackendIsGone) {
    CountingClock clock(1000.0);
    // Builds the bus and backend by hand, instead of through VirtualUsb, so the backend can be
    // destroyed while the handle lives on.
    VirtualUsbBus bus(clock);
    auto printer = bus.attach(
        printerWith(kProductID, {printerInterface(0, {printerSetting(0, {bulkEndpoint(0x01)})}, true)}));
    std::unique_ptr<UsbDeviceHandle> handle;
    {
        VirtualUsbBackend backend(bus);
        handle = openFirst(backend);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(handle->detachKernelDriver(0), UsbResult::Ok);
        ASSERT_EQ(handle->claimInterface(0), UsbResult::Ok);
    }
    // Destroying the backend gives nothing back: the driver stays detached until the handle itself
    // closes.
    EXPECT_FALSE(printer->kernelDriverBound(0));
    // The handle alone releases its client and claim and rebinds the driver.
    handle.reset();
    EXPECT_EQ(printer->clientCount(), 0U);
    EXPECT_TRUE(printer->claimedInterfaces().empty());
    EXPECT_TRUE(printer->kernelDriverBound(0));
}

TEST(VirtualUsbBackend, AnotherProgramsClaimIsBusyUntilItCloses) {
    VirtualUsb usb;
    usb.attach();
    // A second backend on the same bus stands for another program using the printer.
    VirtualUsbBackend otherProgram(usb.bus);
    std::unique_ptr<UsbDeviceHandle> other = openFirst(otherProgram);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->claimInterface(0), UsbResult::Ok);

    std::unique_ptr<UsbDeviceHandle> handle = openFirst(usb.backend);
    ASSERT_NE(handle, nullptr);
    bool active = true;
    ASSERT_EQ(handle->kernelDriverActive(0, active), UsbResult::Ok);
    // A claim held by another program does not count as an active kernel driver, so there is
    // nothing to detach either.
    EXPECT_FALSE(active) << "a program is no kernel driver";
    EXPECT_EQ(handle->detachKernelDriver(0), UsbResult::NotFound);
    EXPECT_EQ(handle->claimInterface(0), UsbResult::Busy);
    // Once the other program's handle closes, its claim goes with it.
    other.reset();
    EXPECT_EQ(handle->claimInterface(0), UsbResult::Ok);
}

TEST(VirtualUsbBackend, ClaimsAndSettingsReachThePrinter) {
    VirtualUsb usb;
    auto printer = usb.attach(printerWith(
        kProductID, {printerInterface(0, {printerSetting(0, {}), printerSetting(1, {bulkEndpoint(0x01)})})}));
    std::unique_ptr<UsbDeviceHandle> handle = openFirst(usb.backend);
    ASSERT_NE(handle, nullptr);
    // Interface 4 is not in the description.
    EXPECT_EQ(handle->claimInterface(4), UsbResult::NotFound);
    ASSERT_EQ(handle->claimInterface(0), UsbResult::Ok);
    // Claiming leaves the printer's record of setting requests empty.
    EXPECT_TRUE(printer->alternateSettingSelections().empty()) << "a claim selects no setting";
    EXPECT_EQ(handle->setAlternateSetting(0, 1), UsbResult::Ok);
    EXPECT_EQ(printer->alternateSetting(0), 1);
    // Setting 7 does not exist, yet the request still reaches the printer and is recorded, as the
    // selections list below shows.
    EXPECT_EQ(handle->setAlternateSetting(0, 7), UsbResult::NotFound);
    EXPECT_EQ(printer->alternateSetting(0), 1) << "a refused setting changes nothing";
    EXPECT_EQ(printer->alternateSettingSelections(),
              (std::vector<AlternateSettingSelection>{{0, 1}, {0, 7}}));

    usb.backend.setFault(VirtualUsbFault::ClaimInterface, true);
    // The fault makes the claim fail even on an interface this handle already holds.
    EXPECT_EQ(handle->claimInterface(0), UsbResult::Io);

    std::uint8_t value = 0;
    ASSERT_EQ(handle->configurationValue(value), UsbResult::Ok);
    // The standard configuration reports value 1; an unconfigured printer reports 0.
    EXPECT_EQ(value, 1);
    printer->setConfigured(false);
    ASSERT_EQ(handle->configurationValue(value), UsbResult::Ok);
    EXPECT_EQ(value, 0);
    printer->leaveBus();
    // Once the printer leaves the bus, calls on a handle that is already open report NoDevice.
    EXPECT_EQ(handle->configurationValue(value), UsbResult::NoDevice);
    bool active = false;
    EXPECT_EQ(handle->kernelDriverActive(0, active), UsbResult::NoDevice);
}

TEST(VirtualUsbBackend, TransfersReachThePrinterWithTheirTimeouts) {
    VirtualUsb usb;
    // 0x83 is an interrupt IN endpoint, 0x02 bulk OUT and 0x81 bulk IN; bit 7 of a USB endpoint
    // address marks IN.
    auto printer = usb.attach(printerWith(
        kProductID, {printerInterface(0, {printerSetting(0, {interruptEndpoint(0x83), bulkEndpoint(0x02),
                                                             bulkEndpoint(0x81)})})}));
    std::unique_ptr<UsbDeviceHandle> handle = openFirst(usb.backend);
    ASSERT_NE(handle, nullptr);
    const std::array<std::uint8_t, 4> bytes{1, 2, 3, 4};
    std::array<std::uint8_t, 4> room{};
    // Starts nonzero so the test can see that a refused transfer resets it to 0.
    std::size_t moved = 99;

    EXPECT_EQ(handle->bulkWrite(0x81, bytes, kTimeout, moved), UsbResult::InvalidArgument)
        << "an IN endpoint";
    EXPECT_EQ(handle->bulkRead(0x02, room, kTimeout, moved), UsbResult::InvalidArgument) << "an OUT endpoint";
    EXPECT_EQ(moved, 0U);
    // A transfer refused for direction or type never reaches the printer, so it records no
    // timeout.
    EXPECT_TRUE(printer->timeoutsSeen(TransferKind::BulkOut).empty()) << "refused before the printer";
    EXPECT_EQ(handle->bulkWrite(0x03, bytes, kTimeout, moved), UsbResult::InvalidArgument)
        << "no such endpoint";
    EXPECT_EQ(handle->bulkRead(0x83, room, kTimeout, moved), UsbResult::InvalidArgument)
        << "an interrupt endpoint";

    ASSERT_EQ(handle->bulkWrite(0x02, bytes, kTimeout, moved), UsbResult::Ok);
    EXPECT_EQ(moved, 4U);
    EXPECT_EQ(printer->bulkOutTransfers(), (std::vector<std::vector<std::uint8_t>>{{1, 2, 3, 4}}));
    printer->queueBulkIn({9, 8});
    // Only 2 bytes are queued, so a 4-byte buffer gets 2 and the rest stays untouched.
    ASSERT_EQ(handle->bulkRead(0x81, room, 20ms, moved), UsbResult::Ok);
    EXPECT_EQ(moved, 2U);
    EXPECT_EQ(room[1], 8);
    // With nothing queued, the read waits out its 20 ms and reports Timeout rather than a short
    // read.
    EXPECT_EQ(handle->bulkRead(0x81, room, 20ms, moved), UsbResult::Timeout) << "nothing more to say";

    printer->setBulkOutFault(SimStatus::Error);
    EXPECT_EQ(handle->bulkWrite(0x02, bytes, kTimeout, moved), UsbResult::Io);
    printer->setBulkOutFault(SimStatus::Ok);
    usb.backend.setFault(VirtualUsbFault::BulkTransfer, true);
    // This backend fault stops the write before the printer, so its 5 ms never shows up among the
    // printer's timeouts.
    EXPECT_EQ(handle->bulkWrite(0x02, bytes, 5ms, moved), UsbResult::Io);
    // Neither failed write adds to the count, which stays at the one good write.
    EXPECT_EQ(printer->bulkOutTransferCount(), 1U);

    // Timeouts are kept as sets, so repeated kTimeout writes collapse into one entry.
    EXPECT_EQ(printer->timeoutsSeen(TransferKind::BulkOut), (std::set<SimTimeout>{kTimeout}));
    EXPECT_EQ(printer->timeoutsSeen(TransferKind::BulkIn), (std::set<SimTimeout>{kTimeout, 20ms}));
}

TEST(VirtualUsbBackend, ControlRequestsReachThePrinter) {
    VirtualUsb usb;
    auto printer = usb.attach();
    std::unique_ptr<UsbDeviceHandle> handle = openFirst(usb.backend);
    ASSERT_NE(handle, nullptr);
    std::array<std::uint8_t, 1> status{};
    std::size_t moved = 99;
    // 0xA1 is a class request to an interface in the device-to-host direction, under the USB
    // standard's request-type layout.
    ASSERT_EQ(handle->controlTransferIn({0xA1, 1, 0, 0}, status, 100ms, moved), UsbResult::Ok);
    EXPECT_EQ(moved, 1U);
    EXPECT_EQ(status[0], 0x18);
    // The printer stalls a request it does not know, and nothing is moved.
    EXPECT_EQ(handle->controlTransferIn({0xA1, 0x44, 0, 0}, status, 100ms, moved), UsbResult::Stall);
    EXPECT_EQ(moved, 0U);
    // 0x21 is a host-to-device request, which an IN transfer refuses before it reaches the
    // printer.
    EXPECT_EQ(handle->controlTransferIn({0x21, 2, 0, 0}, status, 100ms, moved), UsbResult::InvalidArgument)
        << "a request to the device";
    // Only the two IN requests were forwarded, each with a final field of 1, matching the one-byte
    // buffer.
    EXPECT_EQ(printer->controlRequests(),
              (std::vector<SetupPacket>{{0xA1, 1, 0, 0, 1}, {0xA1, 0x44, 0, 0, 1}}));
    EXPECT_EQ(printer->timeoutsSeen(TransferKind::Control), std::set<SimTimeout>{100ms});
}

// Each thread has its own printer; the backend is shared.
TEST(VirtualUsbBackend, ManyThreadsUseItAtOnce) {
    VirtualUsb usb;
    constexpr int kThreads = 4;
    constexpr int kTransfers = 50;
    std::vector<std::shared_ptr<VirtualPrinter>> printers;
    for (int t = 0; t < kThreads; ++t) {
        // Product IDs 0x1000 to 0x1003 give each thread a printer of its own to open.
        printers.push_back(usb.attach(PrinterDescription::standard(static_cast<std::uint16_t>(0x1000 + t))));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Captures t by value, since the loop variable changes, and everything else by reference.
        threads.emplace_back([&, t] {
            std::unique_ptr<UsbDeviceHandle> handle =
                openFirst(usb.backend, static_cast<std::uint16_t>(0x1000 + t));
            // A failed ASSERT here returns only from the lambda, not from the test.
            ASSERT_NE(handle, nullptr);
            std::array<std::uint8_t, 64> bytes{};
            bytes.fill(static_cast<std::uint8_t>(t));
            for (int i = 0; i < kTransfers; ++i) {
                std::size_t moved = 0;
                ASSERT_EQ(handle->bulkWrite(0x01, bytes, kTimeout, moved), UsbResult::Ok);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const auto& printer : printers) {
        // Each printer received exactly 50 transfers, so no thread's writes reached another
        // thread's printer.
        EXPECT_EQ(printer->bulkOutTransferCount(), std::uint64_t{kTransfers});
    }
    // Every handle closed when its thread's lambda ended.
    usb.expectNothingHeld();
}

} // namespace
} // namespace tov

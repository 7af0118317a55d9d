/*
 * Drives SimUsbPlatform through its handle-based calls against a virtual USB bus. It checks
 * reference counting, exclusive access and seizing, interface matching, pipe checks, control
 * requests and where async completions are delivered. OpenInterface performs the whole opening
 * sequence: registry, device match, device, open, interface iterator, interface, open. Its
 * destructor gives all of it back in reverse. record is the completion callback; it counts
 * deliveries into a Delivered and can stop the running loop. In these tests a completion is
 * delivered only when the interface's event source is in the loop of the thread that started the
 * transfer and that loop runs.
 */
#include "sim/SimUsbPlatform.h"

#include "tests/sim/support/PrinterBuilders.h"
#include "tests/sim/support/VirtualUsb.h"

#include <array>
#include <gtest/gtest.h>
#include <thread>

namespace tov {
namespace {

constexpr std::uint16_t kProductID = VirtualUsb::kProductID;

// A device and its printer interface opened on the platform by hand.
struct OpenInterface {
    // Each step's handle feeds the next. If openDevice fails, the constructor stops early; the
    // later handles stay 0, and the destructor still passes them to close and release.
    explicit OpenInterface(UsbPlatform& usb) : platform(usb) {
        EXPECT_EQ(platform.openRegistry(&registry), kUsbSuccess);
        EXPECT_EQ(platform.matchDevices(registry, platformVendor(), kProductID, &devices), kUsbSuccess);
        // Only the first matching device is taken.
        const UsbRef entry = platform.iteratorNext(devices);
        EXPECT_EQ(platform.createDeviceInterface(entry, &device), kUsbSuccess);
        // Each iterator entry is released as soon as a handle is made from it. After construction
        // only the five created handles stay counted.
        platform.releaseObject(entry);
        opened = platform.openDevice(device);
        if (opened != kUsbSuccess) {
            return;
        }
        // An empty request ({}) lists every interface, as the "any interface, by number" row below
        // shows.
        EXPECT_EQ(platform.createInterfaceIterator(device, {}, &interfaces), kUsbSuccess);
        const UsbRef interfaceEntry = platform.iteratorNext(interfaces);
        EXPECT_EQ(platform.createInterfaceInterface(interfaceEntry, &interface), kUsbSuccess);
        platform.releaseObject(interfaceEntry);
        EXPECT_EQ(platform.openInterface(interface), kUsbSuccess);
    }
    // Gives handles back in reverse order of opening: the interface before its device, and the
    // device before the registry.
    ~OpenInterface() {
        platform.closeInterface(interface);
        platform.releaseObject(interface);
        platform.releaseObject(interfaces);
        platform.closeDevice(device);
        platform.releaseObject(device);
        platform.releaseObject(devices);
        platform.closeRegistry(registry);
    }
    OpenInterface(const OpenInterface&) = delete;
    OpenInterface& operator=(const OpenInterface&) = delete;

    // matchDevices needs the vendor as well as the product ID. It is read from the standard
    // description for kProductID.
    static std::int32_t platformVendor() { return PrinterDescription::standard(kProductID).device.vendorID; }

    UsbPlatform& platform;
    UsbRef registry = 0, devices = 0, device = 0, interfaces = 0, interface = 0;
    UsbReturn opened = kUsbError;
};

// Collects what record sees: how many completions came, plus the result and length of the last
// one. When stopOn is set, each completion stops that platform's current loop, so runCurrentLoop
// returns after one completion.
struct Delivered {
    int count = 0;
    UsbReturn result = kUsbError;
    std::uintptr_t length = 0;
    UsbPlatform* stopOn = nullptr;
};

// context is the Delivered passed along with the transfer.
void record(void* context, UsbReturn result, std::uintptr_t length) {
    auto* delivered = static_cast<Delivered*>(context);
    ++delivered->count;
    delivered->result = result;
    delivered->length = length;
    if (delivered->stopOn != nullptr) {
        delivered->stopOn->stopCurrentLoop();
    }
}

TEST(SimUsbPlatform, EveryReferenceIsCountedUntilGivenBack) {
    VirtualUsb usb;
    usb.attach();
    {
        const OpenInterface open(usb.platform);
        ASSERT_EQ(open.opened, kUsbSuccess);
        // The five live references are registry, devices iterator, device, interface iterator and
        // interface; the two iterator entries were already released.
        EXPECT_EQ(usb.platform.liveReferences(), 5U);
        // A registry is only given back by closeRegistry, anything else never by it.
        usb.platform.releaseObject(open.registry);
        usb.platform.closeRegistry(open.device);
        EXPECT_EQ(usb.platform.liveReferences(), 5U);
    }
    // Runs after OpenInterface's destructor and checks that every reference came back.
    usb.expectNothingHeld();
}

// Builds the bus and platform by hand, so the platform can be destroyed inside the block while the
// printer outlives it.
TEST(SimUsbPlatform, DestroyingThePlatformGivesThePrinterBack) {
    CountingClock clock(1000.0);
    VirtualUsbBus bus(clock);
    auto printer = bus.attach(
        printerWith(kProductID, {printerInterface(0, {printerSetting(0, {bulkEndpoint(0x01)})}, true)}));
    {
        SimUsbPlatform platform(bus);
        UsbRef registry = 0, devices = 0, device = 0;
        ASSERT_EQ(platform.openRegistry(&registry), kUsbSuccess);
        ASSERT_EQ(platform.matchDevices(registry, printer->vendorID(), kProductID, &devices), kUsbSuccess);
        ASSERT_EQ(platform.createDeviceInterface(platform.iteratorNext(devices), &device), kUsbSuccess);
        // Plain openDevice is refused here. openDeviceSeize succeeds and leaves the kernel driver
        // unbound from interface 0.
        EXPECT_EQ(platform.openDevice(device), kUsbExclusiveAccess);
        ASSERT_EQ(platform.openDeviceSeize(device), kUsbSuccess);
        EXPECT_FALSE(printer->kernelDriverBound(0));
    }
    // Leaving the block destroys the platform with the device still open. Destruction must still
    // drop its client and bind the driver again.
    EXPECT_EQ(printer->clientCount(), 0U);
    EXPECT_TRUE(printer->kernelDriverBound(0));
}

// Seizing does not take a device from another program. While a second SimUsbPlatform on the same
// bus holds it open, openDevice and openDeviceSeize both refuse.
TEST(SimUsbPlatform, AnotherProgramHoldingTheDeviceIsNotSeized) {
    VirtualUsb usb;
    usb.attach();
    SimUsbPlatform otherProgram(usb.bus);
    const OpenInterface first(otherProgram);
    ASSERT_EQ(first.opened, kUsbSuccess);
    const OpenInterface second(usb.platform);
    EXPECT_EQ(second.opened, kUsbExclusiveAccess);
    EXPECT_EQ(usb.platform.openDeviceSeize(second.device), kUsbExclusiveAccess);
}

TEST(SimUsbPlatform, InterfaceIteratorMatchesAnyAlternateSetting) {
    VirtualUsb usb;
    AlternateSettingDescription vendorSetting = printerSetting(0, {});
    vendorSetting.interfaceClass = 0xFF;
    usb.attach(printerWith(kProductID, {printerInterface(1, {vendorSetting}),
                                        printerInterface(0, {printerSetting(0, {}, 1),
                                                             printerSetting(1, {bulkEndpoint(0x01)}, 2)})}));
    // The first two rows differ only in the setting field. Interface 0 is found through its
    // setting 1 but not when setting 0 is required, so an interface is listed when one of its
    // settings matches the request.
    const OpenInterface open(usb.platform);
    ASSERT_EQ(open.opened, kUsbSuccess);
    struct Case {
        const char* name;
        UsbInterfaceRequest request;
        std::vector<std::uint8_t> numbers;
    };
    const Case cases[] = {
        {"bidirectional printers, any setting", {7, 1, 2, kUsbFindInterfaceDontCare}, {0}},
        {"bidirectional printers in setting 0", {7, 1, 2, 0}, {}},
        {"any interface, by number", {}, {0, 1}},
        {"vendor class",
         {0xFF, kUsbFindInterfaceDontCare, kUsbFindInterfaceDontCare, kUsbFindInterfaceDontCare},
         {1}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        UsbRef iterator = 0;
        ASSERT_EQ(usb.platform.createInterfaceIterator(open.device, row.request, &iterator), kUsbSuccess);
        std::vector<std::uint8_t> numbers;
        // iteratorNext gives 0 when the iterator is used up. Each entry and interface handle is
        // released inside the loop, so counts do not pile up across rows.
        for (UsbRef entry = usb.platform.iteratorNext(iterator); entry != 0;
             entry = usb.platform.iteratorNext(iterator)) {
            UsbRef interface = 0;
            std::uint8_t number = 0;
            ASSERT_EQ(usb.platform.createInterfaceInterface(entry, &interface), kUsbSuccess);
            ASSERT_EQ(usb.platform.getInterfaceNumber(interface, &number), kUsbSuccess);
            numbers.push_back(number);
            usb.platform.releaseObject(interface);
            usb.platform.releaseObject(entry);
        }
        usb.platform.releaseObject(iterator);
        EXPECT_EQ(numbers, row.numbers);
    }
}

TEST(SimUsbPlatform, PipePropertiesAndTransfersByPipeReference) {
    VirtualUsb usb;
    usb.attach(printerWith(
        kProductID, {printerInterface(0, {printerSetting(0, {interruptEndpoint(0x83), bulkEndpoint(0x02),
                                                             bulkEndpoint(0x81)})})}));
    const OpenInterface open(usb.platform);
    ASSERT_EQ(open.opened, kUsbSuccess);
    // Pipe references start at 1 and follow endpoint order in the setting: 1 is the interrupt-in
    // 0x83, 2 the bulk-out 0x02 and 3 the bulk-in 0x81. 0 and 4 are out of range.
    UsbPipeProperties pipe;
    ASSERT_EQ(usb.platform.getPipeProperties(open.interface, 1, &pipe), kUsbSuccess);
    EXPECT_EQ(pipe.direction, UsbDirection::In);
    EXPECT_EQ(pipe.number, 3);
    EXPECT_EQ(pipe.transferType, UsbTransferType::Interrupt);
    EXPECT_EQ(pipe.maxPacketSize, 64);
    EXPECT_EQ(pipe.interval, 10);
    EXPECT_EQ(usb.platform.getPipeProperties(open.interface, 0, &pipe), kUsbBadArgument);
    EXPECT_EQ(usb.platform.getPipeProperties(open.interface, 4, &pipe), kUsbBadArgument);

    std::array<std::uint8_t, 4> bytes{1, 2, 3, 4};
    Delivered delivered;
    // writePipeAsync accepts only the bulk-out pipe and readPipeAsync only a bulk-in one. Refused
    // calls return kUsbBadArgument and deliver nothing, so the single completion counted later is
    // from write(2).
    const auto write = [&](std::uint8_t pipeRef) {
        return usb.platform.writePipeAsync(open.interface, pipeRef, bytes.data(), 4, 0, 0, record,
                                           &delivered);
    };
    EXPECT_EQ(write(0), kUsbBadArgument);
    EXPECT_EQ(write(1), kUsbBadArgument); // interrupt
    EXPECT_EQ(write(3), kUsbBadArgument); // bulk, but in
    EXPECT_EQ(write(4), kUsbBadArgument);
    EXPECT_EQ(usb.platform.readPipeAsync(open.interface, 2, bytes.data(), 4, 0, 0, record, &delivered),
              kUsbBadArgument);
    EXPECT_EQ(write(2), kUsbSuccess);
    UsbRef source = 0;
    // The completion needs the interface's event source in this thread's loop. With no stopOn set,
    // runCurrentLoop still returns here.
    ASSERT_EQ(usb.platform.createInterfaceAsyncEventSource(open.interface, &source), kUsbSuccess);
    usb.platform.addSourceToCurrentLoop(source);
    usb.platform.runCurrentLoop();
    usb.platform.removeSourceFromCurrentLoop(source);
    usb.platform.releaseObject(source);
    EXPECT_EQ(delivered.count, 1);
    EXPECT_EQ(delivered.result, kUsbSuccess);
    EXPECT_EQ(delivered.length, 4U);
}

TEST(SimUsbPlatform, CompletionsComeOnlyOnTheStartingThreadWithTheSourceInItsLoop) {
    VirtualUsb usb;
    auto printer = usb.attach();
    const OpenInterface open(usb.platform);
    ASSERT_EQ(open.opened, kUsbSuccess);
    std::array<std::uint8_t, 3> bytes{1, 2, 3};
    // With stopOn set, each completion ends the loop it arrived in, so each later runCurrentLoop
    // call delivers one transfer.
    Delivered delivered{.stopOn = &usb.platform};
    UsbRef source = 0;
    ASSERT_EQ(usb.platform.createInterfaceAsyncEventSource(open.interface, &source), kUsbSuccess);

    // Two transfers started here.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(usb.platform.writePipeAsync(open.interface, 1, bytes.data(), 3, 0, 0, record, &delivered),
                  kUsbSuccess);
    }
    usb.platform.runCurrentLoop(); // the source is not in the loop: nothing comes
    EXPECT_EQ(delivered.count, 0);

    std::thread other([&] {
        usb.platform.addSourceToCurrentLoop(source);
        usb.platform.runCurrentLoop(); // another thread's loop: nothing comes either
        usb.platform.removeSourceFromCurrentLoop(source);
    });
    other.join();
    EXPECT_EQ(delivered.count, 0);

    usb.platform.addSourceToCurrentLoop(source);
    usb.platform.runCurrentLoop(); // the completion stops the loop after the first
    EXPECT_EQ(delivered.count, 1);
    usb.platform.runCurrentLoop();
    EXPECT_EQ(delivered.count, 2);
    usb.platform.removeSourceFromCurrentLoop(source);
    usb.platform.releaseObject(source);
    // Both writes reached the printer while their completions were still waiting. Only the
    // delivery waits on the right loop, not the transfer itself.
    EXPECT_EQ(printer->bulkOutTransfers().size(), 2U);
}

TEST(SimUsbPlatform, ControlRequestsReachThePrinter) {
    VirtualUsb usb;
    auto printer = usb.attach();
    const OpenInterface open(usb.platform);
    ASSERT_EQ(open.opened, kUsbSuccess);
    std::array<std::uint8_t, 1> status{};
    // 0xA1 with bRequest 1 is the request the printer tests name GET_PORT_STATUS. The standard
    // printer answers it with one byte, 0x18.
    UsbControlRequest request{.bmRequestType = 0xA1,
                              .bRequest = 1,
                              .wValue = 0,
                              .wIndex = 0,
                              .wLength = 1,
                              .data = status.data(),
                              .noDataTimeoutMs = 100,
                              .completionTimeoutMs = 0,
                              .lengthDone = 0};
    EXPECT_EQ(usb.platform.controlRequest(open.interface, request), kUsbSuccess);
    EXPECT_EQ(request.lengthDone, 1U);
    EXPECT_EQ(status[0], 0x18);
    request.bRequest = 0x44;
    // The printer does not answer bRequest 0x44. It comes back as kUsbPipeStalled, with lengthDone
    // reset to 0.
    EXPECT_EQ(usb.platform.controlRequest(open.interface, request), kUsbPipeStalled);
    EXPECT_EQ(request.lengthDone, 0U);
    request.data = nullptr;
    // A null data pointer with wLength 1 is refused before reaching the printer, which is why only
    // two control requests are logged.
    EXPECT_EQ(usb.platform.controlRequest(open.interface, request), kUsbBadArgument);
    EXPECT_EQ(printer->controlRequests().size(), 2U);
}

TEST(SimUsbPlatform, ManyThreadsTransferAtOnce) {
    VirtualUsb usb;
    auto printer = usb.attach();
    constexpr int kThreads = 4;
    constexpr int kTransfers = 50;
    const OpenInterface open(usb.platform);
    ASSERT_EQ(open.opened, kUsbSuccess);
    std::vector<std::thread> threads;
    std::array<int, kThreads> delivered{};
    // Each thread has its own event source in its own loop, with a stopOn per transfer, so each
    // run returns after that thread's own completion. 4 × 50 = 200 writes must all reach the
    // printer, and each thread must count all 50 of its completions.
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::array<std::uint8_t, 64> bytes{};
            bytes.fill(static_cast<std::uint8_t>(t));
            UsbRef source = 0;
            ASSERT_EQ(usb.platform.createInterfaceAsyncEventSource(open.interface, &source), kUsbSuccess);
            usb.platform.addSourceToCurrentLoop(source);
            for (int i = 0; i < kTransfers; ++i) {
                Delivered one{.stopOn = &usb.platform};
                ASSERT_EQ(
                    usb.platform.writePipeAsync(open.interface, 1, bytes.data(), 64, 0, 0, record, &one),
                    kUsbSuccess);
                usb.platform.runCurrentLoop();
                // Each thread writes only its own element of delivered.
                delivered[static_cast<std::size_t>(t)] += one.count;
            }
            usb.platform.removeSourceFromCurrentLoop(source);
            usb.platform.releaseObject(source);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const int count : delivered) {
        EXPECT_EQ(count, kTransfers);
    }
    EXPECT_EQ(printer->bulkOutTransfers().size(), std::size_t{kThreads * kTransfers});
}

} // namespace
} // namespace tov

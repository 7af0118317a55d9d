/*
 * Tests VirtualPrinter, the simulated USB printer. It covers the descriptor bytes, the control
 * requests it answers, claims and alternate settings, bulk transfers, injected faults, the logs of
 * what clients did, and leaving and returning to the bus. A client first connects to get a
 * SimClientId. Claims, settings and transfers are then made per client, and disconnect drops what
 * that client held. ConnectedPrinter is a fixture that connects one client to the standard
 * description. ReenumeratingProtocol is a PrinterProtocol that makes the printer leave the bus
 * when it receives a command.
 */
#include "sim/VirtualPrinter.h"

#include "tests/sim/support/CountingClock.h"
#include "tests/sim/support/PrinterBuilders.h"
#include "tests/sim/support/Printing.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>

namespace tov {
namespace {

using namespace std::chrono_literals;

// 0x10A0 appears in the device descriptor as 0xA0 then 0x10, low byte first.
constexpr std::uint16_t kProductID = 0x10A0;

// a is taken by value, so the copy can be appended to and returned.
std::vector<std::uint8_t> concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DescriptorBytes, StandardPrinterInWireFormat) {
    const ScaledClock clock(1000.0);
    const VirtualPrinter printer(PrinterDescription::standard(kProductID), clock);
    const std::uint16_t vendor = printer.vendorID();
    // The expected bytes are written out in full. Only the vendor ID, which comes from the
    // description, is spliced in, low byte first.
    const std::vector<std::uint8_t> device{18,
                                           1,
                                           0x00,
                                           0x02,
                                           0,
                                           0,
                                           0,
                                           64,
                                           static_cast<std::uint8_t>(vendor & 0xFF),
                                           static_cast<std::uint8_t>(vendor >> 8),
                                           0xA0,
                                           0x10,
                                           0x00,
                                           0x01,
                                           1,
                                           2,
                                           3,
                                           1};
    const std::vector<std::uint8_t> configuration{
        9, 2, 32,   0, 1,    1,    0, 0xC0, 50, // configuration
        9, 4, 0,    0, 2,    7,    1, 2,    0,  // interface 0, setting 0
        7, 5, 0x01, 2, 0x00, 0x02, 0,           // bulk out
        7, 5, 0x82, 2, 0x00, 0x02, 0};          // bulk in
    EXPECT_EQ(printer.deviceDescriptorBytes(), device);
    EXPECT_EQ(printer.configurationDescriptorBytes(), configuration);
    // descriptorBytes is the device descriptor followed directly by the configuration descriptor.
    EXPECT_EQ(printer.descriptorBytes(), concat(device, configuration));
}

// The lying setting states 200 endpoints but holds one. The expected bytes carry the stated count
// as given rather than a recount, and interface 0 is counted once although it has two settings.
TEST(DescriptorBytes, CountsInterfacesOnceAndStatesWhatTheDescriptionStates) {
    AlternateSettingDescription lying = printerSetting(1, {bulkEndpoint(0x01)});
    lying.statedEndpointCount = 200;
    AlternateSettingDescription vendorSetting = printerSetting(0, {interruptEndpoint(0x83)});
    vendorSetting.interfaceClass = 0xFF;
    const ScaledClock clock(1000.0);
    const VirtualPrinter printer(printerWith(kProductID, {printerInterface(0, {printerSetting(0, {}), lying}),
                                                          printerInterface(1, {vendorSetting})}),
                                 clock);
    const std::vector<std::uint8_t> configuration{9, 2, 50,   0, 2,    1,    0, 0xC0, 50, //
                                                  9, 4, 0,    0, 0,    7,    1, 2,    0,  //
                                                  9, 4, 0,    1, 200,  7,    1, 2,    0,  //
                                                  7, 5, 0x01, 2, 0x00, 0x02, 0,           //
                                                  9, 4, 1,    0, 1,    0xFF, 1, 2,    0,  //
                                                  7, 5, 0x83, 3, 64,   0x00, 10};
    EXPECT_EQ(printer.configurationDescriptorBytes(), configuration);
}

TEST(DescriptorBytes, ARawConfigurationDescriptorIsGivenAsItStands) {
    const ScaledClock clock(1000.0);
    VirtualPrinter printer(PrinterDescription::standard(kProductID), clock);
    const std::vector<std::uint8_t> raw{0x09, 0x02, 0x14, 0x00, 0x01, 0x01, 0x00, 0xc0, 0x32, 0x09,
                                        0x04, 0x00, 0x00, 0x02, 0x07, 0x01, 0x02, 0x00, 0x03, 0x24};
    // Once set, the raw bytes are used wherever the configuration descriptor is given:
    // configurationDescriptorBytes, descriptorBytes and the GET_DESCRIPTOR reply. description()
    // keeps the interfaces it had.
    printer.setConfigurationDescriptorBytes(raw);
    EXPECT_EQ(printer.configurationDescriptorBytes(), raw);
    EXPECT_EQ(printer.descriptorBytes(), concat(printer.deviceDescriptorBytes(), raw));
    SimClientId client = 0;
    ASSERT_EQ(printer.connect(client), SimStatus::Ok);
    std::vector<std::uint8_t> reply(255);
    const SimTransferResult read = printer.controlTransfer(client, {0x80, 6, 0x0200, 0, 255}, reply);
    EXPECT_EQ(read.status, SimStatus::Ok);
    // The reply is cut to read.length. That equals the raw size here, because wLength 255 is
    // larger.
    EXPECT_EQ(std::vector<std::uint8_t>(reply.begin(), reply.begin() + read.length), raw);
    EXPECT_EQ(printer.description().configuration.interfaces.size(), 1U) << "the description stays";
}

// Connects one client before each test. clock is declared before printer, so it is built first and
// exists when the printer is constructed with it.
class ConnectedPrinter : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(printer.connect(client), SimStatus::Ok); }

    // Sizes data to exactly wLength, because controlTransfer refuses a buffer shorter than that.
    // The 0xEE fill makes bytes the printer did not write stand out.
    SimTransferResult control(SetupPacket setup, std::vector<std::uint8_t>& data) {
        data.assign(setup.wLength, 0xEE);
        return printer.controlTransfer(client, setup, data);
    }

    CountingClock clock{1000.0};
    VirtualPrinter printer{PrinterDescription::standard(kProductID), clock};
    SimClientId client = 0;
};

TEST_F(ConnectedPrinter, AnswersControlRequests) {
    const std::string id = PrinterDescription::standard(kProductID).deviceId.text();
    // The device ID reply begins with a two-byte length that counts those two bytes themselves. It
    // is written as 0 then id.size() + 2, which holds while the ID is under 254 bytes.
    std::vector<std::uint8_t> idReply{0, static_cast<std::uint8_t>(id.size() + 2)};
    idReply.insert(idReply.end(), id.begin(), id.end());
    const std::vector<std::uint8_t> device = printer.deviceDescriptorBytes();
    const std::vector<std::uint8_t> configuration = printer.configurationDescriptorBytes();
    struct Case {
        const char* name;
        SetupPacket setup;
        SimStatus status;
        std::vector<std::uint8_t> reply;
    };
    // Each row gives a setup packet, the expected status and the exact reply. Stalled and refused
    // rows return no bytes.
    const Case cases[] = {
        {"device descriptor, first 8 bytes",
         {0x80, 6, 0x0100, 0, 8},
         SimStatus::Ok,
         {device.begin(), device.begin() + 8}},
        {"configuration descriptor, all", {0x80, 6, 0x0200, 0, 255}, SimStatus::Ok, configuration},
        {"configuration 1 does not exist", {0x80, 6, 0x0201, 0, 255}, SimStatus::Stall, {}},
        {"languages", {0x80, 6, 0x0300, 0, 255}, SimStatus::Ok, {4, 3, 0x09, 0x04}},
        {"manufacturer string",
         {0x80, 6, 0x0301, 0x0409, 255},
         SimStatus::Ok,
         {8, 3, 'T', 0, 'O', 0, 'V', 0}},
        {"no string 9", {0x80, 6, 0x0309, 0x0409, 255}, SimStatus::Stall, {}},
        {"configuration", {0x80, 8, 0, 0, 1}, SimStatus::Ok, {1}},
        {"interface", {0x81, 10, 0, 0, 1}, SimStatus::Ok, {0}},
        {"device status", {0x80, 0, 0, 0, 2}, SimStatus::Ok, {0, 0}},
        {"GET_DEVICE_ID", {0xA1, 0, 0, 0x0000, 256}, SimStatus::Ok, idReply},
        {"GET_DEVICE_ID cut to wLength",
         {0xA1, 0, 0, 0x0000, 6},
         SimStatus::Ok,
         {idReply.begin(), idReply.begin() + 6}},
        {"GET_DEVICE_ID of a missing interface", {0xA1, 0, 0, 0x0100, 256}, SimStatus::Stall, {}},
        {"GET_PORT_STATUS", {0xA1, 1, 0, 0, 1}, SimStatus::Ok, {0x18}},
        {"SOFT_RESET", {0x21, 2, 0, 0, 0}, SimStatus::Ok, {}},
        {"a vendor request", {0xC0, 1, 0, 0, 4}, SimStatus::Stall, {}},
        {"an unknown standard request", {0x80, 0x33, 0, 0, 4}, SimStatus::Stall, {}},
        {"a configuration that does not exist", {0x00, 9, 5, 0, 0}, SimStatus::Stall, {}},
        {"an alternate setting that does not exist", {0x01, 11, 1, 0, 0}, SimStatus::InvalidArgument, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint8_t> data;
        const SimTransferResult result = control(row.setup, data);
        EXPECT_EQ(result.status, row.status);
        // Checking the length first with ASSERT stops a row before std::equal compares a reply of
        // the wrong size.
        ASSERT_EQ(result.length, row.reply.size());
        EXPECT_TRUE(std::equal(row.reply.begin(), row.reply.end(), data.begin()));
        // Every request is logged, including stalled and refused ones; back() is the one just
        // made.
        EXPECT_EQ(printer.controlRequests().back(), row.setup);
    }
}

TEST_F(ConnectedPrinter, RecordsTheTimeoutOfEveryTransferByKind) {
    const std::array<std::uint8_t, 1> byte{9};
    std::array<std::uint8_t, 8> room{};
    std::vector<std::uint8_t> reply(256);
    EXPECT_EQ(printer.bulkOut(client, 0x01, byte, 60000ms).status, SimStatus::Ok);
    EXPECT_EQ(printer.bulkOut(client, 0x01, byte, 60000ms).status, SimStatus::Ok);
    EXPECT_EQ(printer.bulkOut(client, 0x82, byte, 5ms).status, SimStatus::InvalidArgument);
    // bulkIn is called without a timeout, and that is recorded as nullopt.
    EXPECT_EQ(printer.bulkIn(client, 0x82, room).status, SimStatus::Timeout);
    EXPECT_EQ(printer.controlTransfer(client, {0xA1, 0, 0, 0, 256}, reply, 10000ms).status, SimStatus::Ok);
    EXPECT_EQ(printer.bulkOut(client + 100, 0x01, byte, 1ms).status, SimStatus::NoDevice);

    // Timeouts are kept as a set per kind, so the two 60000 ms bulk-outs count once. The 5 ms of
    // the refused bulk-out is recorded, while the 1 ms of the unknown client is not.
    EXPECT_EQ(printer.timeoutsSeen(TransferKind::BulkOut), (std::set<SimTimeout>{5ms, 60000ms}));
    EXPECT_EQ(printer.timeoutsSeen(TransferKind::BulkIn), std::set<SimTimeout>{std::nullopt})
        << "a transport that does not tell";
    EXPECT_EQ(printer.timeoutsSeen(TransferKind::Control), std::set<SimTimeout>{10000ms});
}

TEST_F(ConnectedPrinter, RecordsEverySettingSelectionTakenOrNot) {
    std::vector<std::uint8_t> data;
    // claimInterface alone logs no selection. Both setAlternateSetting and SET_INTERFACE by
    // control request are logged. The refused setting 3 is logged too, but the unknown client's
    // call is not.
    EXPECT_EQ(printer.claimInterface(client, 0), SimStatus::Ok);
    EXPECT_TRUE(printer.alternateSettingSelections().empty());
    EXPECT_EQ(printer.setAlternateSetting(client, 0, 0), SimStatus::Ok);
    EXPECT_EQ(control({0x01, 11, 0, 0, 0}, data).status, SimStatus::Ok); // SET_INTERFACE
    EXPECT_EQ(printer.setAlternateSetting(client, 0, 3), SimStatus::InvalidArgument);
    EXPECT_EQ(printer.setAlternateSetting(client + 100, 0, 0), SimStatus::NoDevice);
    EXPECT_EQ(printer.alternateSettingSelections(),
              (std::vector<AlternateSettingSelection>{{0, 0}, {0, 0}, {0, 3}}));
}

TEST_F(ConnectedPrinter, RawDeviceIdRepliesAndFaults) {
    std::vector<std::uint8_t> data;
    // A raw device ID reply wins over setStatus until setDeviceId replaces it.
    printer.setDeviceIdReply({0x00, 0x00, 0xC0, 0x80});
    EXPECT_EQ(control({0xA1, 0, 0, 0, 256}, data).length, 4U);
    EXPECT_EQ(data[3], 0x80);
    printer.setStatus("80"); // the raw reply still wins
    EXPECT_EQ(control({0xA1, 0, 0, 0, 256}, data).length, 4U);
    printer.setDeviceId(PrinterDescription::standard(kProductID).deviceId);
    // setDeviceId drops the raw reply, so the generated ID comes back, longer than 4 bytes.
    EXPECT_GT(control({0xA1, 0, 0, 0, 256}, data).length, 4U);
    printer.setDeviceIdFault(SimStatus::Timeout);
    // A device ID fault wins over the reply and is returned as the status.
    EXPECT_EQ(control({0xA1, 0, 0, 0, 256}, data).status, SimStatus::Timeout);
    // A buffer shorter than wLength is refused.
    std::array<std::uint8_t, 4> small{};
    EXPECT_EQ(printer.controlTransfer(client, {0xA1, 0, 0, 0, 256}, small).status,
              SimStatus::InvalidArgument);
}

TEST_F(ConnectedPrinter, ClaimsBelongToOneClientAtATime) {
    SimClientId other = 0;
    ASSERT_EQ(printer.connect(other), SimStatus::Ok);
    // A claim can be repeated by its holder. Any other client gets Busy, and a release by a client
    // that does not hold the claim is refused.
    EXPECT_EQ(printer.claimInterface(client, 0), SimStatus::Ok);
    EXPECT_EQ(printer.claimInterface(client, 0), SimStatus::Ok);
    EXPECT_EQ(printer.claimInterface(other, 0), SimStatus::Busy);
    EXPECT_EQ(printer.releaseInterface(other, 0), SimStatus::InvalidArgument);
    EXPECT_EQ(printer.claimInterface(client, 4), SimStatus::InvalidArgument);
    std::vector<std::uint8_t> data;
    EXPECT_EQ(control({0x00, 9, 1, 0, 0}, data).status,
              SimStatus::Busy); // no SET_CONFIGURATION while claimed
    printer.disconnect(client);
    // After disconnect the old id is unknown, so calls with it give NoDevice, and its claim is
    // free for other.
    EXPECT_EQ(printer.claimInterface(client, 0), SimStatus::NoDevice);
    EXPECT_EQ(printer.claimInterface(other, 0), SimStatus::Ok);
    EXPECT_EQ(printer.clientCount(), 1U);
}

TEST_F(ConnectedPrinter, AnotherProgramHoldsThePrinterInterfacesForSomeAttempts) {
    struct Case {
        const char* name;
        std::optional<unsigned> attempts;
        int refusedOfTen;
    };
    const Case cases[] = {{"free", 0, 0}, {"three attempts", 3, 3}, {"for ever", std::nullopt, 10}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // holdByOtherClient(n) makes the next n claims Busy, nullopt makes every claim Busy, and 0
        // frees the printer. Each successful claim is released, so the next attempt is a fresh
        // claim.
        printer.holdByOtherClient(row.attempts);
        int refused = 0;
        for (int attempt = 0; attempt < 10; ++attempt) {
            const SimStatus claimed = printer.claimInterface(client, 0);
            refused += claimed == SimStatus::Busy ? 1 : 0;
            if (claimed == SimStatus::Ok) {
                ASSERT_EQ(printer.releaseInterface(client, 0), SimStatus::Ok);
            }
        }
        EXPECT_EQ(refused, row.refusedOfTen);
    }
}

// Only the printer interface 0 is held by the other program and the kernel driver. The
// vendor-class interface 1 can be claimed at once, and no kernel driver attaches to it.
TEST(VirtualPrinter, OnlyPrinterInterfacesAreHeldByTheOtherProgramOrTheKernelDriver) {
    AlternateSettingDescription vendorSetting = printerSetting(0, {bulkEndpoint(0x03)});
    vendorSetting.interfaceClass = 0xFF;
    const ScaledClock clock(1000.0);
    VirtualPrinter printer(
        printerWith(kProductID, {printerInterface(0, {printerSetting(0, {bulkEndpoint(0x01)})}, true),
                                 printerInterface(1, {vendorSetting})}),
        clock);
    printer.holdByOtherClient(std::nullopt);
    SimClientId client = 0;
    ASSERT_EQ(printer.connect(client), SimStatus::Ok);
    EXPECT_EQ(printer.claimInterface(client, 1), SimStatus::Ok);
    EXPECT_EQ(printer.attachKernelDriver(1), SimStatus::InvalidArgument);

    EXPECT_EQ(printer.claimInterface(client, 0), SimStatus::Busy);
    EXPECT_EQ(printer.detachKernelDriver(0), SimStatus::Ok);
    EXPECT_FALSE(printer.kernelDriverBound(0));
    // A second detach finds no driver bound and is refused.
    EXPECT_EQ(printer.detachKernelDriver(0), SimStatus::InvalidArgument);
    EXPECT_EQ(printer.claimInterface(client, 0), SimStatus::Busy); // still the other program
    printer.holdByOtherClient(0);
    EXPECT_EQ(printer.claimInterface(client, 0), SimStatus::Ok);
    // The driver cannot be attached while this client holds the claim.
    EXPECT_EQ(printer.attachKernelDriver(0), SimStatus::Busy);
    printer.disconnect(client);
    EXPECT_FALSE(printer.kernelDriverBound(0)); // a client's close does not bind it again
    EXPECT_EQ(printer.attachKernelDriver(0), SimStatus::Ok);
    EXPECT_TRUE(printer.kernelDriverBound(0));
}

TEST(VirtualPrinter, AlternateSettingsNeedTheClaimAndFallBackToZeroOnRelease) {
    const ScaledClock clock(1000.0);
    VirtualPrinter printer(
        printerWith(kProductID,
                    {printerInterface(0, {printerSetting(0, {}), printerSetting(1, {bulkEndpoint(0x01)})})}),
        clock);
    SimClientId client = 0;
    SimClientId other = 0;
    ASSERT_EQ(printer.connect(client), SimStatus::Ok);
    ASSERT_EQ(printer.connect(other), SimStatus::Ok);
    const std::array<std::uint8_t, 4> bytes{1, 2, 3, 4};
    EXPECT_EQ(printer.bulkOut(client, 0x01, bytes).status, SimStatus::InvalidArgument); // not in setting 0
    EXPECT_EQ(printer.setAlternateSetting(client, 0, 2), SimStatus::InvalidArgument);
    EXPECT_EQ(printer.setAlternateSetting(client, 0, 1), SimStatus::Ok); // claims it
    // other is Busy because setAlternateSetting claimed the interface for client.
    EXPECT_EQ(printer.setAlternateSetting(other, 0, 0), SimStatus::Busy);
    EXPECT_EQ(printer.alternateSetting(0), 1);
    EXPECT_EQ(printer.bulkOut(client, 0x01, bytes).status, SimStatus::Ok);
    // Releasing the claim puts the interface back to setting 0.
    EXPECT_EQ(printer.releaseInterface(client, 0), SimStatus::Ok);
    EXPECT_EQ(printer.alternateSetting(0), 0);
}

TEST_F(ConnectedPrinter, BulkTransfersGoToBulkEndpointsOfTheirDirection) {
    const std::array<std::uint8_t, 5> bytes{'h', 'e', 'l', 'l', 'o'};
    std::array<std::uint8_t, 8> room{};
    struct Case {
        const char* name;
        std::function<SimTransferResult()> transfer;
        SimStatus status;
        std::uint32_t length;
    };
    // Direction is checked against the endpoint address: 0x01 is the standard setting's bulk-out
    // and 0x82 its bulk-in. 0x03 is not in the setting.
    const Case cases[] = {
        {"out to the bulk-out endpoint", [&] { return printer.bulkOut(client, 0x01, bytes); }, SimStatus::Ok,
         5},
        {"out to the bulk-in endpoint", [&] { return printer.bulkOut(client, 0x82, bytes); },
         SimStatus::InvalidArgument, 0},
        {"out to no endpoint", [&] { return printer.bulkOut(client, 0x03, bytes); },
         SimStatus::InvalidArgument, 0},
        {"in from the bulk-out endpoint", [&] { return printer.bulkIn(client, 0x01, room); },
         SimStatus::InvalidArgument, 0},
        {"in with nothing to say", [&] { return printer.bulkIn(client, 0x82, room); }, SimStatus::Timeout, 0},
        {"by an unknown client", [&] { return printer.bulkOut(client + 100, 0x01, bytes); },
         SimStatus::NoDevice, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const SimTransferResult result = row.transfer();
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.length, row.length);
    }
    // Only the one successful transfer is logged. Refused transfers and the unknown client's
    // transfer leave no entry.
    EXPECT_EQ(printer.bulkOutTransfers(),
              (std::vector<std::vector<std::uint8_t>>{{'h', 'e', 'l', 'l', 'o'}}));
    // The first transfer claimed the interface for this client.
    EXPECT_EQ(printer.claimedInterfaces(), std::vector<std::uint8_t>{0});
}

TEST_F(ConnectedPrinter, BulkInRepliesComeInOrderAndFaultsComeAfterTheGoodTransfers) {
    // Queued bulk-in replies come out one per bulkIn call, in queue order. A reply longer than the
    // buffer is cut and its rest dropped: {1, 2, 3} into 2 bytes gives 1, 2, and the next read
    // gives 4.
    printer.queueBulkIn({1, 2, 3});
    printer.queueBulkIn({4});
    std::array<std::uint8_t, 2> room{};
    EXPECT_EQ(printer.bulkIn(client, 0x82, room).length, 2U); // cut to the room
    EXPECT_EQ(room, (std::array<std::uint8_t, 2>{1, 2}));
    EXPECT_EQ(printer.bulkIn(client, 0x82, room).length, 1U);
    EXPECT_EQ(room[0], 4);
    EXPECT_EQ(printer.bulkIn(client, 0x82, room).status, SimStatus::Timeout);

    const std::array<std::uint8_t, 1> byte{9};
    // The count 2 lets two transfers through before each later one stalls. setBulkOutFault(Ok)
    // clears the fault, and only the three good transfers are logged.
    printer.setBulkOutFault(SimStatus::Stall, 2);
    EXPECT_EQ(printer.bulkOut(client, 0x01, byte).status, SimStatus::Ok);
    EXPECT_EQ(printer.bulkOut(client, 0x01, byte).status, SimStatus::Ok);
    EXPECT_EQ(printer.bulkOut(client, 0x01, byte).status, SimStatus::Stall);
    EXPECT_EQ(printer.bulkOut(client, 0x01, byte).status, SimStatus::Stall);
    printer.setBulkOutFault(SimStatus::Ok);
    EXPECT_EQ(printer.bulkOut(client, 0x01, byte).status, SimStatus::Ok);
    EXPECT_EQ(printer.bulkOutTransfers().size(), 3U);
}

TEST_F(ConnectedPrinter, TheBulkOutLogKeepsTheFirstTransfersThatFitItsLimit) {
    // The log keeps whole transfers while their bytes fit the limit and stops at the first that
    // does not. 4 + 4 = 8 fits in 10, but the third 4 would make 12, so it and everything after it
    // are left out. The transfer and byte counters still count all four transfers.
    printer.setBulkOutLogLimit(10);
    for (const std::size_t size : {4U, 4U, 4U, 1U}) {
        const std::vector<std::uint8_t> bytes(size, static_cast<std::uint8_t>(size));
        ASSERT_EQ(printer.bulkOut(client, 0x01, bytes).status, SimStatus::Ok);
    }
    using Log = std::vector<std::vector<std::uint8_t>>;
    EXPECT_EQ(printer.bulkOutTransfers(), (Log{{4, 4, 4, 4}, {4, 4, 4, 4}})); // a prefix: the 1 is left out
    EXPECT_EQ(printer.bulkOutTransferCount(), 4U);
    EXPECT_EQ(printer.bulkOutByteCount(), 13U);
    // Lowering the limit trims the kept log: 5 holds one transfer of 4, and 0 keeps none. New
    // transfers still add to the counts, 13 + 1 = 14.
    printer.setBulkOutLogLimit(5);
    EXPECT_EQ(printer.bulkOutTransfers(), (Log{{4, 4, 4, 4}}));
    printer.setBulkOutLogLimit(0);
    EXPECT_TRUE(printer.bulkOutTransfers().empty());
    const std::array<std::uint8_t, 1> byte{1};
    ASSERT_EQ(printer.bulkOut(client, 0x01, byte).status, SimStatus::Ok);
    EXPECT_TRUE(printer.bulkOutTransfers().empty());
    EXPECT_EQ(printer.bulkOutByteCount(), 14U);
}

TEST(VirtualPrinter, RefusesClientsWithoutAccessOrOnAnUnconfiguredDevice) {
    const ScaledClock clock(1000.0);
    VirtualPrinter printer(PrinterDescription::standard(kProductID), clock);
    printer.setAccessDenied(true);
    SimClientId client = 0;
    EXPECT_EQ(printer.connect(client), SimStatus::AccessDenied);
    // A refused connect leaves client at 0.
    EXPECT_EQ(client, 0U);
    printer.setAccessDenied(false);
    ASSERT_EQ(printer.connect(client), SimStatus::Ok);
    // An unconfigured device reports configuration 0 and refuses claims and the device ID request.
    // SET_CONFIGURATION 1 with no data configures it again.
    printer.setConfigured(false);
    EXPECT_EQ(printer.activeConfigurationValue(), 0);
    EXPECT_EQ(printer.claimInterface(client, 0), SimStatus::InvalidArgument);
    std::array<std::uint8_t, 256> reply{};
    EXPECT_EQ(printer.controlTransfer(client, {0xA1, 0, 0, 0, 256}, reply).status, SimStatus::Stall);
    EXPECT_EQ(printer.controlTransfer(client, {0x00, 9, 1, 0, 0}, {}).status, SimStatus::Ok);
    EXPECT_EQ(printer.activeConfigurationValue(), 1);
}

// Takes a command, then leaves the bus and comes back in another mode under another product ID.
class ReenumeratingProtocol final : public PrinterProtocol {
public:
    // When the bytes are exactly SHIFT, the printer sets status 80 and leaves the bus, to come
    // back after 2.0 as product 0x10D6. Every bulk-out, SHIFT included, reports its full length.
    SimTransferResult bulkOut(PrinterContext& printer, std::uint8_t /*endpointAddress*/,
                              std::span<const std::uint8_t> data) override {
        if (std::string(data.begin(), data.end()) == "SHIFT") {
            printer.setStatus("80");
            printer.leaveBus(2.0, 0x10D6);
        }
        return {SimStatus::Ok, static_cast<std::uint32_t>(data.size())};
    }
    SimTransferResult bulkIn(PrinterContext& /*printer*/, std::uint8_t /*endpointAddress*/,
                             std::span<std::uint8_t> /*buffer*/) override {
        // This protocol never answers a read.
        return {SimStatus::Timeout, 0};
    }
};

TEST(VirtualPrinter, AProtocolCanLeaveTheBusAndComeBackUnderAnotherProductID) {
    const CountingClock clock(1000.0);
    VirtualPrinter printer(
        printerWith(kProductID, {printerInterface(0, {printerSetting(0, {bulkEndpoint(0x01)})}, true)}),
        clock);
    printer.setProtocol(std::make_shared<ReenumeratingProtocol>());
    SimClientId client = 0;
    ASSERT_EQ(printer.connect(client), SimStatus::Ok);
    ASSERT_EQ(printer.detachKernelDriver(0), SimStatus::Ok);
    const std::vector<std::uint8_t> command{'S', 'H', 'I', 'F', 'T'};
    ASSERT_EQ(printer.bulkOut(client, 0x01, command).status, SimStatus::Ok);

    // Leaving the bus drops the connected client and refuses new connects. appearance stays at 1
    // until the printer returns.
    EXPECT_FALSE(printer.isPresent());
    EXPECT_EQ(printer.clientCount(), 0U);
    SimClientId late = 0;
    EXPECT_EQ(printer.connect(late), SimStatus::NoDevice);
    EXPECT_EQ(printer.appearance(), 1U);

    // Advancing the clock by 2.0 brings the printer back. appearance counts its times on the bus,
    // and the status set before leaving is kept.
    clock.sleepFor(2.0);
    EXPECT_TRUE(printer.isPresent());
    EXPECT_EQ(printer.appearance(), 2U);
    EXPECT_EQ(printer.productID(), 0x10D6);
    EXPECT_EQ(printer.deviceId().status, "80");
    EXPECT_TRUE(printer.kernelDriverBound(0)); // a fresh enumeration binds the driver again
    EXPECT_EQ(printer.claimInterface(client, 0), SimStatus::NoDevice); // the old client is gone
}

TEST(VirtualPrinter, LeavesForGoodUntilPutBack) {
    const ScaledClock clock(1000.0);
    VirtualPrinter printer(PrinterDescription::standard(kProductID), clock);
    // returnToBus on a printer that is present changes nothing, not even the product ID.
    printer.returnToBus(0x2000); // already there: nothing changes
    EXPECT_EQ(printer.appearance(), 1U);
    EXPECT_EQ(printer.productID(), kProductID);
    // leaveBus with no arguments stays away however far the clock runs. returnToBus with no
    // product ID then brings the printer back under its old one.
    printer.leaveBus();
    clock.sleepFor(100.0);
    EXPECT_FALSE(printer.isPresent());
    printer.returnToBus();
    EXPECT_TRUE(printer.isPresent());
    EXPECT_EQ(printer.productID(), kProductID);
    EXPECT_EQ(printer.appearance(), 2U);
}

} // namespace
} // namespace tov

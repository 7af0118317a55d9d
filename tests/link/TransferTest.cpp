/*
 * Drives TOVSendReadUSB writes and reads against a VirtualUsb with one attached VirtualPrinter,
 * and checks the Status each call returns. Each test also checks what reached the printer and how
 * many platform references stay live. The OpenLink fixture opens the link before each test and
 * closes it afterwards, then asks the virtual USB to confirm nothing is still held. Faults are
 * injected on the printer (bulk-out or bulk-in status, a replacement protocol, leaving the bus) or
 * on the platform (event-source creation). Every table-driven test clears its faults after each
 * row so the next row starts from a working link.
 */
#include "link/TOVSendReadUSB.h"
#include "tests/sim/support/PrinterBuilders.h"
#include "tests/sim/support/VirtualUsb.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <thread>

namespace tov {
namespace {

constexpr std::uint16_t kProductID = VirtualUsb::kProductID;
// Platform references an open link holds between transfers. Every transfer, whether it succeeds or
// fails, must return to this count, so nothing it took is left behind.
constexpr std::size_t kReferencesOfAnOpenLink = 5;

// Takes half of every write.
class HalfTakingProtocol final : public PrinterProtocol {
public:
    // Reports success with only half the bytes written, rounded down: 83 bytes offered gives 41
    // taken.
    SimTransferResult bulkOut(PrinterContext& /*printer*/, std::uint8_t /*endpointAddress*/,
                              std::span<const std::uint8_t> data) override {
        return {SimStatus::Ok, static_cast<std::uint32_t>(data.size() / 2)};
    }
    // Never answers, so any read fails as a time-out.
    SimTransferResult bulkIn(PrinterContext& /*printer*/, std::uint8_t /*endpointAddress*/,
                             std::span<std::uint8_t> /*buffer*/) override {
        return {SimStatus::Timeout, 0};
    }
};

// Bytes counting up from 7 and wrapping at 256. pattern(n) is always the first n bytes of any
// longer pattern, which lets a truncated read be compared with a shorter pattern.
std::vector<std::uint8_t> pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{7});
    return bytes;
}

// Members are built in declaration order: the virtual USB first, then the attached printer, then
// the link over the USB's platform and clock. The link must come last because it refers to both.
class OpenLink : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(link.openUSBPortWithProductID(kProductID), Status::Success); }
    void TearDown() override {
        EXPECT_EQ(link.closeUSBPort(), Status::Success);
        usb.expectNothingHeld();
    }

    VirtualUsb usb;
    std::shared_ptr<VirtualPrinter> printer = usb.attach();
    TOVSendReadUSB link{usb.platform, usb.clock};
};

enum class Write : std::uint8_t { Command, RomData };

// Hides the two write calls' signatures: the command write takes its length by value, the ROM-data
// write through a pointer to a const long.
Status write(TOVSendReadUSB& link, Write operation, const std::vector<std::uint8_t>& bytes) {
    const auto length = static_cast<long>(bytes.size());
    return operation == Write::Command ? link.sendZUPCommandWithBuffer(bytes.data(), length)
                                       : link.sendRomDataBytes(bytes.data(), &length);
}

TEST_F(OpenLink, WritesAnswerTheTransferOutcome) {
    struct Case {
        const char* name;
        std::function<void(VirtualUsb&, VirtualPrinter&)> arrange;
        Status expected;
        std::size_t bytesTaken;
    };
    // 83 bytes is odd, so the half-taking protocol writes 41 of them and a partial transfer is
    // easy to tell from a whole one.
    const std::vector<std::uint8_t> block = pattern(83);
    const Case cases[] = {
        {"taken whole", [](VirtualUsb&, VirtualPrinter&) {}, Status::Success, 83},
        {"stall", [](VirtualUsb&, VirtualPrinter& p) { p.setBulkOutFault(SimStatus::Stall); },
         Status::TransferFailed, 0},
        {"time-out", [](VirtualUsb&, VirtualPrinter& p) { p.setBulkOutFault(SimStatus::Timeout); },
         Status::TransferFailed, 0},
        {"device error", [](VirtualUsb&, VirtualPrinter& p) { p.setBulkOutFault(SimStatus::Error); },
         Status::TransferFailed, 0},
        {"taken in part",
         [](VirtualUsb&, VirtualPrinter& p) { p.setProtocol(std::make_shared<HalfTakingProtocol>()); },
         Status::TransferFailed, 41},
        {"event source cannot be made",
         [](VirtualUsb& u, VirtualPrinter&) {
             u.platform.setFault(SimPlatformFault::CreateEventSource, true);
         },
         Status::TransferFailed, 0},
    };
    // Every case runs for both kinds of write, on the same open link, in order.
    for (const Write operation : {Write::Command, Write::RomData}) {
        for (const Case& row : cases) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(operation == Write::Command ? "command" : "ROM data");
            row.arrange(usb, *printer);
            // Counting transfers from this point means earlier rows and the recovery writes do not
            // affect this row's check.
            const std::size_t before = printer->bulkOutTransfers().size();

            EXPECT_EQ(write(link, operation, block), row.expected);
            const auto transfers = printer->bulkOutTransfers();
            // A bytesTaken of 0 means the printer must record no transfer at all. Otherwise
            // exactly one new transfer must hold the first bytesTaken bytes of the block.
            if (row.bytesTaken == 0) {
                EXPECT_EQ(transfers.size(), before);
            } else {
                ASSERT_EQ(transfers.size(), before + 1);
                EXPECT_EQ(transfers.back(),
                          std::vector<std::uint8_t>(block.begin(),
                                                    block.begin() + static_cast<long>(row.bytesTaken)));
            }
            if (operation == Write::RomData) { // the command write does not reset the size first
                EXPECT_EQ(link.tovWriteSize(), row.bytesTaken);
            }
            // Even after a failure, the link must hold only its open-state references.
            EXPECT_EQ(usb.platform.liveReferences(), kReferencesOfAnOpenLink);

            // The link stays open: once the fault is gone the next write goes through.
            printer->setBulkOutFault(SimStatus::Ok);
            // A null protocol puts the printer back on its default handling after the half-taking
            // case.
            printer->setProtocol(nullptr);
            usb.platform.setFault(SimPlatformFault::CreateEventSource, false);
            EXPECT_EQ(write(link, operation, block), Status::Success);
            EXPECT_TRUE(link.tovIsOpenUSBPort());
        }
    }
}

TEST_F(OpenLink, AFaultAfterSomeTransfersFailsOnlyTheLaterOnes) {
    // The test expects the first two transfers to succeed and the third to fail with no device.
    // Only the two that succeeded are recorded.
    printer->setBulkOutFault(SimStatus::NoDevice, 2);
    const std::vector<std::uint8_t> block = pattern(4096);
    const long length = 4096;
    EXPECT_EQ(link.sendRomDataBytes(block.data(), &length), Status::Success);
    EXPECT_EQ(link.sendRomDataBytes(block.data(), &length), Status::Success);
    EXPECT_EQ(link.sendRomDataBytes(block.data(), &length), Status::TransferFailed);
    EXPECT_EQ(printer->bulkOutTransfers().size(), 2U);
}

TEST_F(OpenLink, APrinterThatLeftTheBusFailsTheTransfer) {
    printer->leaveBus();
    const std::vector<std::uint8_t> block = pattern(35);
    EXPECT_EQ(write(link, Write::Command, block), Status::TransferFailed);
    EXPECT_EQ(usb.platform.liveReferences(), kReferencesOfAnOpenLink);
}

// Each call has a null pointer, a negative length or a length that cannot fit in 32 bits. Each
// must fail before any platform reference is made.
TEST_F(OpenLink, BadArgumentsAreRefusedWithoutTouchingTheUsb) {
    std::array<std::uint8_t, 16> buffer{};
    const long capacity = buffer.size();
    const long negative = -1;
    // 1L << 32 is the smallest length that needs more than 32 bits.
    const long beyond32Bits = 1L << 32;
    struct Case {
        const char* name;
        std::function<Status(TOVSendReadUSB&)> call;
    };
    const Case cases[] = {
        {"command, null buffer", [](TOVSendReadUSB& l) { return l.sendZUPCommandWithBuffer(nullptr, 83); }},
        {"command, negative length",
         [&](TOVSendReadUSB& l) { return l.sendZUPCommandWithBuffer(buffer.data(), -1); }},
        {"ROM data, null buffer", [&](TOVSendReadUSB& l) { return l.sendRomDataBytes(nullptr, &capacity); }},
        {"ROM data, null length",
         [&](TOVSendReadUSB& l) { return l.sendRomDataBytes(buffer.data(), nullptr); }},
        {"ROM data, negative length",
         [&](TOVSendReadUSB& l) { return l.sendRomDataBytes(buffer.data(), &negative); }},
        {"ROM data, length beyond 32 bits",
         [&](TOVSendReadUSB& l) { return l.sendRomDataBytes(buffer.data(), &beyond32Bits); }},
        {"status, null buffer", [&](TOVSendReadUSB& l) { return l.receiveStatusData(nullptr, &capacity); }},
        {"status, null capacity",
         [&](TOVSendReadUSB& l) { return l.receiveStatusData(buffer.data(), nullptr); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // referencesMade counts every reference ever created, not only live ones, so an equal
        // count proves the call created nothing.
        const std::size_t made = usb.platform.referencesMade();
        EXPECT_EQ(row.call(link), Status::TransferFailed);
        EXPECT_EQ(usb.platform.referencesMade(), made);
    }
    EXPECT_TRUE(printer->bulkOutTransfers().empty());
}

// The buffer is eight bytes each time. The 40-byte answer is cut to its first eight bytes, and a
// failed read must report a read size of 0.
TEST_F(OpenLink, ReadsTakeWhatThePrinterAnswers) {
    struct Case {
        const char* name;
        std::function<void(VirtualPrinter&)> arrange;
        Status expected;
        std::vector<std::uint8_t> received;
    };
    const Case cases[] = {
        {"a short answer",
         [](VirtualPrinter& p) {
             p.queueBulkIn({'S', 'T', 'A', 'T'});
         },
         Status::Success,
         {'S', 'T', 'A', 'T'}},
        {"an answer longer than the buffer", [](VirtualPrinter& p) { p.queueBulkIn(pattern(40)); },
         Status::Success, pattern(8)},
        {"nothing to say (time-out)", [](VirtualPrinter&) {}, Status::TransferFailed, {}},
        {"stall", [](VirtualPrinter& p) { p.setBulkInFault(SimStatus::Stall); }, Status::TransferFailed, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        row.arrange(*printer);
        std::array<std::uint8_t, 8> buffer{};
        const long capacity = buffer.size();
        EXPECT_EQ(link.receiveStatusData(buffer.data(), &capacity), row.expected);
        EXPECT_EQ(link.tovReadSize(), row.received.size());
        // Only the first received.size() bytes of the buffer are compared; for the failing rows
        // that is none.
        EXPECT_TRUE(std::equal(row.received.begin(), row.received.end(), buffer.begin()));
        EXPECT_EQ(usb.platform.liveReferences(), kReferencesOfAnOpenLink);
        printer->setBulkInFault(SimStatus::Ok);
    }
}

// The write is made on a thread other than the test's. The worker is joined before result is read,
// so the join orders the worker's write before the check.
TEST_F(OpenLink, AnyThreadMayTransferItsCompletionComesOnItsOwnLoop) {
    const std::vector<std::uint8_t> block = pattern(4096);
    Status result = Status::TransferFailed;
    std::thread worker([&] {
        const long length = static_cast<long>(block.size());
        result = link.sendRomDataBytes(block.data(), &length);
    });
    worker.join();
    EXPECT_EQ(result, Status::Success);
    ASSERT_EQ(printer->bulkOutTransfers().size(), 1U);
    EXPECT_EQ(printer->bulkOutTransfers().front(), block);
}

TEST(Transfers, APipeThatWasNotFoundIsRefused) {
    VirtualUsb usb;
    // A printer whose only endpoint is bulk OUT 0x01, so opening succeeds but no in pipe is found
    // and its reference stays 0.
    usb.attach(printerWith(kProductID, {printerInterface(0, {printerSetting(0, {bulkEndpoint(0x01)})})}));
    TOVSendReadUSB link(usb.platform, usb.clock);
    ASSERT_EQ(link.openUSBPortWithProductID(kProductID), Status::Success);
    ASSERT_EQ(link.tovInPipeRef(), 0);
    std::array<std::uint8_t, 8> buffer{};
    const long capacity = buffer.size();
    EXPECT_EQ(link.receiveStatusData(buffer.data(), &capacity), Status::TransferFailed);
    EXPECT_EQ(link.tovReadSize(), 0U);
    EXPECT_EQ(link.closeUSBPort(), Status::Success);
    usb.expectNothingHeld();
}

// The link is never opened: the write must fail, reach no transfer, and leave nothing held.
TEST(Transfers, AClosedLinkCannotTransfer) {
    VirtualUsb usb;
    auto printer = usb.attach();
    TOVSendReadUSB link(usb.platform, usb.clock);
    const std::vector<std::uint8_t> block = pattern(35);
    EXPECT_EQ(write(link, Write::Command, block), Status::TransferFailed);
    EXPECT_TRUE(printer->bulkOutTransfers().empty());
    usb.expectNothingHeld();
}

} // namespace
} // namespace tov

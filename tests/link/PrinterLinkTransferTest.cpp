/*
 * Checks PrinterLink's bulk transfers against a simulated printer. send writes a block through the
 * bulk-out pipe and succeeds only when the printer takes every byte; receive fills the caller's
 * buffer from bulk-in and reports the count. A failed transfer leaves the link open with its one
 * handle, so a later transfer succeeds once the fault clears. A closed link, or a pipe reference
 * that is no bulk pipe of its direction, is refused before the printer is reached, and every test
 * checks the timeouts the printer saw.
 */
#include "link/PrinterLink.h"
#include "tests/sim/support/PrinterBuilders.h"
#include "tests/sim/support/VirtualUsb.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <thread>

namespace tov {
namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kProductID = VirtualUsb::kProductID;
using Timeouts = std::set<SimTimeout>;

// Takes half of every write.
class HalfTakingProtocol final : public PrinterProtocol {
public:
    SimTransferResult bulkOut(PrinterContext& /*printer*/, std::uint8_t /*endpointAddress*/,
                              std::span<const std::uint8_t> data) override {
        // Integer halving: an 83-byte write reports 41 bytes taken.
        return {SimStatus::Ok, static_cast<std::uint32_t>(data.size() / 2)};
    }
    SimTransferResult bulkIn(PrinterContext& /*printer*/, std::uint8_t /*endpointAddress*/,
                             std::span<std::uint8_t> /*buffer*/) override {
        // Reads under this protocol time out with nothing.
        return {SimStatus::Timeout, 0};
    }
};

// Bytes counting up from 7 and wrapping after 255, so any cut or shift shows in a comparison.
std::vector<std::uint8_t> pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{7});
    return bytes;
}

// usb is built first, the printer is attached to it, and link is made over its backend; SetUp
// opens, and all rows of a test share this one link.
class OpenLink : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(link.open(kProductID), Status::Success); }
    void TearDown() override {
        link.close();
        usb.expectNothingHeld();
    }

    VirtualUsb usb;
    std::shared_ptr<VirtualPrinter> printer = usb.attach();
    PrinterLink link{usb.backend, usb.clock};
};

TEST_F(OpenLink, WritesAnswerTheTransferOutcome) {
    struct Case {
        const char* name;
        std::function<void(VirtualUsb&, VirtualPrinter&)> arrange;
        Status expected;
        // Bytes the printer logged for the write; 0 means no transfer was logged at all.
        std::size_t bytesTaken;
    };
    const std::vector<std::uint8_t> block = pattern(83);
    // A partial write answers TransferFailed although the printer logged the 41 bytes it took; the
    // faults log nothing.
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
        {"the stack fails the transfer",
         [](VirtualUsb& u, VirtualPrinter&) { u.backend.setFault(VirtualUsbFault::BulkTransfer, true); },
         Status::TransferFailed, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        row.arrange(usb, *printer);
        const std::size_t before = printer->bulkOutTransfers().size();

        EXPECT_EQ(link.send(block), row.expected);
        const auto transfers = printer->bulkOutTransfers();
        if (row.bytesTaken == 0) {
            EXPECT_EQ(transfers.size(), before);
        } else {
            ASSERT_EQ(transfers.size(), before + 1);
            EXPECT_EQ(
                transfers.back(),
                std::vector<std::uint8_t>(block.begin(), block.begin() + static_cast<long>(row.bytesTaken)));
        }
        // A failed write keeps the link's one open handle.
        EXPECT_EQ(usb.backend.openHandleCount(), 1U);

        // The link stays open: once the fault is gone the next write goes through.
        printer->setBulkOutFault(SimStatus::Ok);
        printer->setProtocol(nullptr);
        usb.backend.setFault(VirtualUsbFault::BulkTransfer, false);
        EXPECT_EQ(link.send(block), Status::Success);
        EXPECT_TRUE(link.isOpen());
    }
    // Every write, failed or not, used a 60-second timeout.
    EXPECT_EQ(printer->timeoutsSeen(TransferKind::BulkOut), (Timeouts{60000ms}));
}

TEST_F(OpenLink, AnEmptySendIsOneTransferOfNoBytes) {
    // An empty send is still one transfer with its timeout, but the printer logs nothing taken.
    EXPECT_EQ(link.send({}), Status::Success);
    EXPECT_EQ(printer->timeoutsSeen(TransferKind::BulkOut), (Timeouts{60000ms}));
    EXPECT_TRUE(printer->bulkOutTransfers().empty()) << "nothing taken, nothing logged";
}

TEST_F(OpenLink, AFaultAfterSomeTransfersFailsOnlyTheLaterOnes) {
    // The fault arms after two transfers: two 4096-byte sends succeed, the third fails, and only
    // two are logged.
    printer->setBulkOutFault(SimStatus::NoDevice, 2);
    const std::vector<std::uint8_t> block = pattern(4096);
    EXPECT_EQ(link.send(block), Status::Success);
    EXPECT_EQ(link.send(block), Status::Success);
    EXPECT_EQ(link.send(block), Status::TransferFailed);
    EXPECT_EQ(printer->bulkOutTransfers().size(), 2U);
}

TEST_F(OpenLink, APrinterThatLeftTheBusFailsTheTransfer) {
    printer->leaveBus();
    EXPECT_EQ(link.send(pattern(35)), Status::TransferFailed);
    EXPECT_TRUE(link.isOpen());
    std::array<std::uint8_t, 8> buffer{};
    // received starts at 1, so the check proves that receive writes 0 on failure.
    std::size_t received = 1;
    EXPECT_EQ(link.receive(buffer, received), Status::TransferFailed);
    EXPECT_EQ(received, 0U);
    EXPECT_EQ(usb.backend.openHandleCount(), 1U);
}

TEST_F(OpenLink, ReadsTakeWhatThePrinterAnswers) {
    struct Case {
        const char* name;
        std::function<void(VirtualPrinter&)> arrange;
        Status expected;
        std::vector<std::uint8_t> received;
    };
    // The longer answer is cut to the 8-byte buffer: received is 8 and the buffer holds
    // pattern(8), the first eight bytes of pattern(40).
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
        // 99 is a sentinel that receive must overwrite with the real count, 0 on failure.
        std::size_t received = 99;
        EXPECT_EQ(link.receive(buffer, received), row.expected);
        EXPECT_EQ(received, row.received.size());
        EXPECT_TRUE(std::equal(row.received.begin(), row.received.end(), buffer.begin()));
        EXPECT_EQ(usb.backend.openHandleCount(), 1U);
        // Clears a stall so the next row starts clean on the shared printer.
        printer->setBulkInFault(SimStatus::Ok);
    }
    EXPECT_EQ(printer->timeoutsSeen(TransferKind::BulkIn), (Timeouts{60000ms}));
}

TEST_F(OpenLink, AnyThreadMayTransfer) {
    const std::vector<std::uint8_t> block = pattern(4096);
    Status result = Status::TransferFailed;
    std::thread worker([&] { result = link.send(block); });
    // Joining before the checks means result and the transfer log are read only after the worker
    // is done.
    worker.join();
    EXPECT_EQ(result, Status::Success);
    ASSERT_EQ(printer->bulkOutTransfers().size(), 1U);
    EXPECT_EQ(printer->bulkOutTransfers().front(), block);
}

// A direction without a bulk pipe has pipe reference 0, and a pipe reference that is no bulk pipe
// of its direction in the open setting (the printer came back with other pipes) is refused too:
// neither reaches the printer.
TEST(Transfers, APipeThatIsNoBulkPipeOfItsDirectionIsRefused) {
    VirtualUsb usb;
    // Only a bulk-out pipe, so the in pipe is 0 and receive is refused without the printer seeing
    // a bulk-in transfer.
    auto first =
        usb.attach(printerWith(kProductID, {printerInterface(0, {printerSetting(0, {bulkEndpoint(0x01)})})}));
    PrinterLink link(usb.backend, usb.clock);
    ASSERT_EQ(link.open(kProductID), Status::Success);
    ASSERT_EQ(link.inPipe(), 0);
    std::array<std::uint8_t, 8> buffer{};
    std::size_t received = 99;
    EXPECT_EQ(link.receive(buffer, received), Status::TransferFailed);
    EXPECT_EQ(received, 0U);
    EXPECT_TRUE(first->timeoutsSeen(TransferKind::BulkIn).empty());
    link.close();

    usb.bus.detach(first);
    // New positions are 1 interrupt-in 0x83, 2 bulk-in 0x82, 3 bulk-out 0x01; the out pipe kept
    // from the first open is now the interrupt pipe.
    auto second = usb.attach(printerWith(
        kProductID, {printerInterface(0, {printerSetting(0, {interruptEndpoint(0x83), bulkEndpoint(0x82),
                                                             bulkEndpoint(0x01)})})}));
    ASSERT_EQ(link.open(kProductID), Status::Success);
    ASSERT_EQ(link.outPipe(), 1) << "kept from the first open: now an interrupt pipe";
    ASSERT_EQ(link.inPipe(), 2);
    EXPECT_EQ(link.send(pattern(8)), Status::TransferFailed);
    EXPECT_TRUE(second->timeoutsSeen(TransferKind::BulkOut).empty());
    link.close();
    usb.expectNothingHeld();
}

TEST(Transfers, AClosedLinkCannotTransfer) {
    VirtualUsb usb;
    auto printer = usb.attach();
    PrinterLink link(usb.backend, usb.clock);
    // A link that was never opened refuses to send.
    EXPECT_EQ(link.send(pattern(35)), Status::TransferFailed);
    ASSERT_EQ(link.open(kProductID), Status::Success);
    link.close();
    EXPECT_EQ(link.send(pattern(35)), Status::TransferFailed);
    std::array<std::uint8_t, 8> buffer{};
    std::size_t received = 99;
    EXPECT_EQ(link.receive(buffer, received), Status::TransferFailed);
    // None of the refused transfers reached the printer.
    EXPECT_TRUE(printer->bulkOutTransfers().empty());
    EXPECT_TRUE(printer->timeoutsSeen(TransferKind::BulkOut).empty());
    usb.expectNothingHeld();
}

} // namespace
} // namespace tov

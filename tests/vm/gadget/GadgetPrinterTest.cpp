/*
 * Tests GadgetPrinter, which carries a VirtualPrinter onto a GadgetPort. start sets the device ID
 * text and then attaches under the printer's product ID. Each step passes status changes, leaving
 * and returning to the bus, and host bytes on to the printer. RecordingPort logs every call as a
 * text event and hands out queued host pieces one per read, so the tests compare event lists
 * exactly. MessageSplitter, which the gadget takes for cutting host pieces, is tested last on its
 * own.
 */
#include "GadgetPrinter.h"

#include "MessageSplitter.h"
#include "link/Clock.h"
#include "sim/PrinterDescription.h"
#include "sim/VirtualPrinter.h"

#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tov::gadget {
namespace {

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Records what the printer program does to its device, and hands out queued host bytes.
class RecordingPort final : public GadgetPort {
public:
    bool setDeviceIdText(const std::string& text) override {
        events.push_back("id " + text);
        return true;
    }
    bool attach(std::uint16_t productID) override {
        events.push_back("attach " + std::to_string(productID));
        attached = true;
        return true;
    }
    void detach() override {
        events.emplace_back("detach");
        attached = false;
    }
    // Returns 0 while detached or with no queued piece. Otherwise it hands over one whole piece
    // per call, so each piece must fit the caller's buffer.
    std::size_t read(std::span<std::uint8_t> buffer, int) override {
        if (!attached || pieces.empty()) {
            return 0;
        }
        const std::vector<std::uint8_t> piece = pieces.front();
        pieces.pop_front();
        std::copy(piece.begin(), piece.end(), buffer.begin());
        return piece.size();
    }

    std::vector<std::string> events;
    std::deque<std::vector<std::uint8_t>> pieces;
    bool attached = false;
};

class GadgetPrinterTest : public ::testing::Test {
protected:
    GadgetPrinterTest() : printer(PrinterDescription::standard(0x1101), clock) {}

    // The event the port logs for the standard printer's device ID with only the status changed.
    std::string deviceIdWithStatus(const std::string& status) {
        DeviceIdFields fields = PrinterDescription::standard(0x1101).deviceId;
        fields.status = status;
        return "id " + fields.text();
    }

    ScaledClock clock{1000.0};
    VirtualPrinter printer;
    RecordingPort port;
};

TEST_F(GadgetPrinterTest, ShowsTheDeviceIdBeforeItComesOnTheBus) {
    GadgetPrinter gadget(printer, port, MessageSplitter({}));
    ASSERT_TRUE(gadget.start());
    // The ID text is set before the attach. 4353 is product ID 0x1101 in decimal.
    EXPECT_EQ(port.events, (std::vector<std::string>{deviceIdWithStatus("10"), "attach 4353"}));
}

TEST_F(GadgetPrinterTest, CarriesAStatusChangeOverWhileOnTheBus) {
    GadgetPrinter gadget(printer, port, MessageSplitter({}));
    ASSERT_TRUE(gadget.start());
    printer.setStatus("80");
    // The test allows two steps for the status change to reach the port as a new ID text.
    ASSERT_TRUE(gadget.step(0));
    ASSERT_TRUE(gadget.step(0));
    EXPECT_EQ(port.events,
              (std::vector<std::string>{deviceIdWithStatus("10"), "attach 4353", deviceIdWithStatus("80")}));
}

TEST_F(GadgetPrinterTest, CarriesAStatusChangeOverWhileTheHostKeepsSending) {
    GadgetPrinter gadget(printer, port, MessageSplitter({}));
    ASSERT_TRUE(gadget.start());
    printer.setStatus("80");
    // Host data is queued before every step, so the gadget always has bytes to read. The loop
    // stops once the new ID is seen and gives up after 100 pieces, and the check below then fails.
    for (int piece = 0; piece < 100 && port.events.back() != deviceIdWithStatus("80"); ++piece) {
        port.pieces.push_back(bytes("data"));
        ASSERT_TRUE(gadget.step(0));
    }
    EXPECT_EQ(port.events.back(), deviceIdWithStatus("80"));
}

TEST_F(GadgetPrinterTest, LeavesAndComesBackUnderTheNewProductID) {
    GadgetPrinter gadget(printer, port, MessageSplitter({}));
    ASSERT_TRUE(gadget.start());
    // The printer leaves for 2.0 s and comes back as 0x10D6 (4310). The status change made while
    // it is away must show up in the ID set before the new attach.
    printer.leaveBus(2.0, 0x10D6);
    printer.setStatus("80");
    ASSERT_TRUE(gadget.step(0));
    EXPECT_EQ(port.events.back(), "detach");
    ASSERT_TRUE(gadget.step(0));
    EXPECT_EQ(port.events.back(), "detach") << "back before its time";

    // 2.5 s passes the 2.0 s absence, so the next step attaches again.
    clock.sleepFor(2.5);
    ASSERT_TRUE(gadget.step(0));
    EXPECT_EQ(port.events, (std::vector<std::string>{deviceIdWithStatus("10"), "attach 4353", "detach",
                                                     deviceIdWithStatus("80"), "attach 4310"}));
    EXPECT_EQ(gadget.attachedProductIDs(), (std::vector<std::uint16_t>{0x1101, 0x10D6}));
}

TEST_F(GadgetPrinterTest, AReturnBetweenTwoStepsIsStillAnUnplug) {
    GadgetPrinter gadget(printer, port, MessageSplitter({}));
    ASSERT_TRUE(gadget.start());
    // Leaving and returning both happen before one step, yet the gadget still detaches and
    // attaches under the new ID.
    printer.leaveBus();
    printer.returnToBus(0x10D6);
    ASSERT_TRUE(gadget.step(0));
    EXPECT_EQ(port.events,
              (std::vector<std::string>{deviceIdWithStatus("10"), "attach 4353", "detach", "attach 4310"}));
}

TEST_F(GadgetPrinterTest, HandsTheHostsBytesToThePrinterAgainAfterAReturn) {
    GadgetPrinter gadget(printer, port, MessageSplitter({}));
    ASSERT_TRUE(gadget.start());
    port.pieces.push_back(bytes("first"));
    ASSERT_TRUE(gadget.step(0));
    printer.leaveBus();
    printer.returnToBus();
    // This step carries the return over, so "second" is read on the new attach.
    ASSERT_TRUE(gadget.step(0));
    port.pieces.push_back(bytes("second"));
    ASSERT_TRUE(gadget.step(0));

    EXPECT_EQ(printer.bulkOutTransfers(),
              (std::vector<std::vector<std::uint8_t>>{bytes("first"), bytes("second")}));
    // 5 bytes of "first" plus 6 of "second"; each piece arrives as one bulk-out transfer.
    EXPECT_EQ(gadget.bytesReceived(), 11U);
}

TEST_F(GadgetPrinterTest, ARefusedDeviceIdIsAnEmptyText) {
    GadgetPrinter gadget(printer, port, MessageSplitter({}));
    ASSERT_TRUE(gadget.start());
    // With the device ID request stalled, the gadget sets an empty ID text instead of stopping.
    printer.setDeviceIdFault(SimStatus::Stall);
    ASSERT_TRUE(gadget.step(0));
    EXPECT_EQ(port.events.back(), "id ");
}

struct SplitCase {
    const char* name;
    std::string piece;
    std::vector<std::string> transfers;
};

// A cut is made only right after a known message that starts the piece or follows an earlier cut.
// A known message after other bytes, or only the start of one, leaves the piece whole.
TEST(MessageSplitterTest, CutsAfterKnownMessagesOnly) {
    const MessageSplitter splitter({bytes("BLOCK-ONE;"), bytes("TWO;")});
    const std::vector<SplitCase> cases = {
        {"two known messages", "BLOCK-ONE;TWO;", {"BLOCK-ONE;", "TWO;"}},
        {"known message and data", "TWO;rom data", {"TWO;", "rom data"}},
        {"known message alone", "BLOCK-ONE;", {"BLOCK-ONE;"}},
        {"known message inside data", "xTWO;", {"xTWO;"}},
        {"prefix of a known message", "BLOCK", {"BLOCK"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> piece = bytes(c.piece);
        std::vector<std::string> transfers;
        for (const auto transfer : splitter.split(piece)) {
            transfers.emplace_back(transfer.begin(), transfer.end());
        }
        EXPECT_EQ(transfers, c.transfers);
    }
}

} // namespace
} // namespace tov::gadget

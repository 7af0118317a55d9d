/*
 * Runs the real libusb backend against a virtual printer that umockdev presents as a USB device,
 * covering bulk writes, bulk reads and control transfers end to end. Before each test the fixture
 * attaches the standard printer and opens it with interface 0 claimed. The write helper sends
 * through the OUT endpoint and keeps the moved count in moved_. The printer then reports what
 * reached it: the bulk transfers, the setup packets and the time-outs recovered from libusb's
 * timer. Fault cases put a status on the printer or take it off the bus, then check the result
 * code and that nothing more arrived.
 */
#include "UmockdevFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace tov::testing {
namespace {

using namespace std::chrono_literals;

// The standard printer's bulk endpoints.
constexpr std::uint8_t kOutEndpoint = 0x01;
// Bit 7 of an endpoint address marks the IN direction, so 0x82 is IN endpoint 2 and 0x01 is OUT
// endpoint 1.
constexpr std::uint8_t kInEndpoint = 0x82;
// The time-out test puts this value in a set next to 1234ms, so it must stay distinct from the
// other time-outs used there.
constexpr std::chrono::milliseconds kLinkTimeout = 60000ms;
// Short enough for a test to wait out a transfer that the printer never finishes.
constexpr std::chrono::milliseconds kShortTimeout = 50ms;

using Bytes = std::vector<std::uint8_t>;
using Timeouts = std::set<SimTimeout>;

// Byte i is seed + 7·i, cut to 8 bits; for example seed 2 gives 2, 9, 16. Each seed gives
// different content, so a chunk that is lost, repeated or reordered changes the sequence the
// printer records.
Bytes pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return bytes;
}

class LibusbTransferTest : public UmockdevFixture {
protected:
    // The base SetUp runs first because it checks the umockdev environment and hooks the time-out
    // source before any transfer. The ASSERT in SetUp stops the test body when no handle could be
    // opened.
    void SetUp() override {
        UmockdevFixture::SetUp();
        printer_ = attachStandard();
        handle_ = openPrinterInterface();
        ASSERT_NE(handle_, nullptr);
    }

    UsbResult write(const Bytes& bytes, std::chrono::milliseconds timeout = kLinkTimeout) {
        // Preset to 99 so the checks on moved_ pass only if bulkWrite really writes the count, 0
        // included.
        moved_ = 99;
        return handle_->bulkWrite(kOutEndpoint, bytes, timeout, moved_);
    }

    std::shared_ptr<VirtualPrinter> printer_;
    std::unique_ptr<UsbDeviceHandle> handle_;
    std::size_t moved_ = 0;
};

// The sizes run from two full 4096-byte chunks down to 100 bytes and 1 byte, so short and tiny
// transfers are covered along with the large ones.
TEST_F(LibusbTransferTest, WritesArriveWholeAndInOrder) {
    const std::vector<Bytes> chunks{pattern(4096, 1), pattern(4096, 2), pattern(100, 3), pattern(1, 4)};
    for (const Bytes& chunk : chunks) {
        ASSERT_EQ(write(chunk), UsbResult::Ok);
        EXPECT_EQ(moved_, chunk.size());
    }
    // The whole list is compared, so each write must arrive as exactly one transfer, in order,
    // neither split nor merged.
    EXPECT_EQ(printer_->bulkOutTransfers(), chunks);
}

TEST_F(LibusbTransferTest, ReadReturnsWhatThePrinterSaid) {
    // Only 3 bytes are queued for a 64-byte buffer: a short read still succeeds and reports 3, and
    // the buffer past that is not checked.
    printer_->queueBulkIn({0x10, 0x20, 0x30});
    Bytes buffer(64, 0);
    std::size_t moved = 0;
    ASSERT_EQ(handle_->bulkRead(kInEndpoint, buffer, kLinkTimeout, moved), UsbResult::Ok);
    EXPECT_EQ(moved, 3U);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 3), (Bytes{0x10, 0x20, 0x30}));
}

// libusb keeps the time-out in its own timer; the printer learns it from there (see the probe).
TEST_F(LibusbTransferTest, LibusbIsGivenTheTimeoutOfEachTransfer) {
    // Each kind of transfer gets its own time-out, and the printer records them as sets per kind,
    // so order is not checked. The values can be compared exactly because the probe rounds them to
    // whole milliseconds.
    ASSERT_EQ(write(pattern(16, 0), kLinkTimeout), UsbResult::Ok);
    ASSERT_EQ(write(pattern(16, 0), 1234ms), UsbResult::Ok);
    printer_->queueBulkIn({1});
    Bytes buffer(8);
    std::size_t moved = 0;
    ASSERT_EQ(handle_->bulkRead(kInEndpoint, buffer, 4321ms, moved), UsbResult::Ok);
    ASSERT_EQ(handle_->controlTransferIn({0xA1, 1, 0, 0}, std::span(buffer).first(1), 10000ms, moved),
              UsbResult::Ok);
    EXPECT_EQ(printer_->timeoutsSeen(TransferKind::BulkOut), (Timeouts{1234ms, kLinkTimeout}));
    EXPECT_EQ(printer_->timeoutsSeen(TransferKind::BulkIn), (Timeouts{4321ms}));
    EXPECT_EQ(printer_->timeoutsSeen(TransferKind::Control), (Timeouts{10000ms}));
}

// One parameter row. The fault is applied between a successful write and the failing one, and the
// name becomes the test name.
struct FailingWrite {
    std::string name;
    std::function<void(VirtualPrinter&)> fault;
    std::chrono::milliseconds timeout;
    UsbResult expected;

    // Makes gtest print the row's name instead of the raw bytes of the struct.
    friend void PrintTo(const FailingWrite& testCase, std::ostream* out) { *out << testCase.name; }
};

class LibusbFailingWriteTest : public LibusbTransferTest,
                               public ::testing::WithParamInterface<FailingWrite> {};

TEST_P(LibusbFailingWriteTest, EndsWithTheFailure) {
    // The write before the fault must succeed, so the check at the end shows that the fault
    // affects only later transfers.
    ASSERT_EQ(write(pattern(512, 9)), UsbResult::Ok);
    GetParam().fault(*printer_);
    // The "NoAnswer" row uses the short time-out, so the test waits only about 50ms for a transfer
    // the printer never finishes.
    EXPECT_EQ(write(pattern(512, 10), GetParam().timeout), GetParam().expected);
    EXPECT_EQ(moved_, 0U);
    EXPECT_EQ(printer_->bulkOutTransfers(), std::vector<Bytes>{pattern(512, 9)}) << "only the first arrived";
}

// The last argument names each instance after its row, so every name must be a valid test
// identifier with no spaces.
INSTANTIATE_TEST_SUITE_P(
    Faults, LibusbFailingWriteTest,
    ::testing::Values(FailingWrite{"Stall", [](VirtualPrinter& p) { p.setBulkOutFault(SimStatus::Stall); },
                                   kLinkTimeout, UsbResult::Stall},
                      FailingWrite{"DeviceError",
                                   [](VirtualPrinter& p) { p.setBulkOutFault(SimStatus::Error); },
                                   kLinkTimeout, UsbResult::Io},
                      FailingWrite{"NoAnswer",
                                   [](VirtualPrinter& p) { p.setBulkOutFault(SimStatus::Timeout); },
                                   kShortTimeout, UsbResult::Timeout},
                      FailingWrite{"Unplugged", [](VirtualPrinter& p) { p.leaveBus(); }, kLinkTimeout,
                                   UsbResult::NoDevice}),
    [](const auto& testInfo) { return testInfo.param.name; });

// Each call points the wrong way: 0x82 is an IN endpoint, 0x01 is OUT, and bmRequestType 0x21 has
// the direction bit clear (host to device) but is sent as an IN transfer. moved is set to 99 only
// once and must be 0 at the end. The empty records show the backend refused all three before
// anything reached the printer.
TEST_F(LibusbTransferTest, TransfersAgainstTheEndpointsDirectionNeverStart) {
    Bytes bytes = pattern(16, 0);
    std::size_t moved = 99;
    EXPECT_EQ(handle_->bulkWrite(kInEndpoint, bytes, kLinkTimeout, moved), UsbResult::InvalidArgument);
    EXPECT_EQ(handle_->bulkRead(kOutEndpoint, bytes, kLinkTimeout, moved), UsbResult::InvalidArgument);
    EXPECT_EQ(handle_->controlTransferIn({0x21, 2, 0, 0}, bytes, kLinkTimeout, moved),
              UsbResult::InvalidArgument)
        << "a request to the device";
    EXPECT_EQ(moved, 0U);
    EXPECT_TRUE(printer_->timeoutsSeen(TransferKind::BulkOut).empty());
    EXPECT_TRUE(printer_->timeoutsSeen(TransferKind::BulkIn).empty());
    EXPECT_TRUE(printer_->controlRequests().empty());
}

// --- GET_DEVICE_ID, the printer class request the link reads the device ID with.

TEST_F(LibusbTransferTest, DeviceIdRequestReachesThePrinterExactly) {
    Bytes reply(256, 0);
    std::size_t moved = 0;
    // bmRequestType 0xA1 is an IN class request to an interface, with bRequest 0. wLength is not
    // given here; it comes from the buffer size.
    ASSERT_EQ(handle_->controlTransferIn({0xA1, 0, 0, 0x0000}, reply, 10000ms, moved), UsbResult::Ok);

    const std::vector<SetupPacket> seen = printer_->controlRequests();
    ASSERT_FALSE(seen.empty());
    // The fifth field is wLength, 256, taken from the reply buffer.
    EXPECT_EQ(seen.back(), (SetupPacket{0xA1, 0, 0, 0x0000, 256}));

    const std::string text = printer_->deviceId().text();
    // The reply starts with a two-byte big-endian length that counts itself: an 18-character text
    // gives 0x00, 0x14.
    Bytes expected{static_cast<std::uint8_t>((text.size() + 2) >> 8),
                   static_cast<std::uint8_t>(text.size() + 2)};
    expected.insert(expected.end(), text.begin(), text.end());
    EXPECT_EQ(moved, expected.size());
    // The rest of the buffer past the reply must still hold the zeros it was created with.
    expected.resize(256, 0);
    EXPECT_EQ(reply, expected);
}

// All cases share one printer and run in order. The fault is reset after each case, but
// "unplugged" cannot be undone, so it must stay last.
TEST_F(LibusbTransferTest, DeviceIdRequestFailures) {
    const struct {
        const char* name;
        std::function<void(VirtualPrinter&)> fault;
        UsbResult expected;
    } cases[] = {
        {"stall", [](VirtualPrinter& p) { p.setDeviceIdFault(SimStatus::Stall); }, UsbResult::Stall},
        {"no answer", [](VirtualPrinter& p) { p.setDeviceIdFault(SimStatus::Timeout); }, UsbResult::Timeout},
        {"unplugged", [](VirtualPrinter& p) { p.leaveBus(); }, UsbResult::NoDevice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.fault(*printer_);
        Bytes reply(256, 0);
        std::size_t moved = 99;
        // The short time-out keeps the "no answer" case to about 50ms; every case must also set
        // moved from 99 to 0.
        EXPECT_EQ(handle_->controlTransferIn({0xA1, 0, 0, 0}, reply, kShortTimeout, moved), c.expected);
        EXPECT_EQ(moved, 0U);
        printer_->setDeviceIdFault(SimStatus::Ok);
    }
}

} // namespace
} // namespace tov::testing

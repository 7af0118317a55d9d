#include "UmockdevFixture.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tov::testing {
namespace {

// The standard printer's pipes: 1 is bulk out 0x01, 2 is bulk in 0x82.
constexpr std::uint8_t kOutPipe = 1;
constexpr std::uint8_t kInPipe = 2;
constexpr std::uint32_t kLinkTimeoutMs = 60000;
// Short enough for a test to wait out a transfer that the printer never finishes.
constexpr std::uint32_t kShortTimeoutMs = 50;

using Bytes = std::vector<std::uint8_t>;

Bytes pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    }
    return bytes;
}

struct Completion {
    UsbReturn result = kUsbSuccess;
    std::uintptr_t count = 0;
    std::thread::id thread;
};

// Collects completions; the completion stops the loop as the link's does.
struct CompletionLog {
    UsbPlatform* platform = nullptr;
    std::vector<Completion> completions;

    static void record(void* context, UsbReturn result, std::uintptr_t extra) {
        auto* log = static_cast<CompletionLog*>(context);
        log->completions.push_back({result, extra, std::this_thread::get_id()});
        log->platform->stopCurrentLoop();
    }
};

class LibusbTransferTest : public UmockdevFixture {
protected:
    void SetUp() override {
        UmockdevFixture::SetUp();
        printer_ = attachStandard();
        interface_ = openPrinterInterface();
        ASSERT_NE(interface_, 0U);
        log_.platform = &platform_;
    }

    // One transfer as the link makes it: a fresh event source in the loop, start, run, remove.
    UsbReturn transfer(bool write, std::uint8_t pipeRef, void* buffer, std::uint32_t size,
                       std::uint32_t timeoutMs = kLinkTimeoutMs) {
        UsbRef source = 0;
        EXPECT_EQ(platform_.createInterfaceAsyncEventSource(interface_, &source), kUsbSuccess);
        platform_.addSourceToCurrentLoop(source);
        const UsbReturn started = write
                                      ? platform_.writePipeAsync(interface_, pipeRef, buffer, size, timeoutMs,
                                                                 timeoutMs, &CompletionLog::record, &log_)
                                      : platform_.readPipeAsync(interface_, pipeRef, buffer, size, timeoutMs,
                                                                timeoutMs, &CompletionLog::record, &log_);
        if (started == kUsbSuccess) {
            platform_.runCurrentLoop();
        }
        platform_.removeSourceFromCurrentLoop(source);
        platform_.releaseObject(source);
        return started;
    }
    UsbReturn write(Bytes bytes, std::uint32_t timeoutMs = kLinkTimeoutMs) {
        return transfer(true, kOutPipe, bytes.data(), static_cast<std::uint32_t>(bytes.size()), timeoutMs);
    }

    std::shared_ptr<VirtualPrinter> printer_;
    UsbRef interface_ = 0;
    CompletionLog log_;
};

TEST_F(LibusbTransferTest, WritesArriveWholeAndInOrder) {
    const std::vector<Bytes> chunks{pattern(4096, 1), pattern(4096, 2), pattern(100, 3), pattern(1, 4)};
    for (const Bytes& chunk : chunks) {
        ASSERT_EQ(write(chunk), kUsbSuccess);
    }
    ASSERT_EQ(log_.completions.size(), chunks.size());
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(log_.completions[i].result, kUsbSuccess);
        EXPECT_EQ(log_.completions[i].count, chunks[i].size());
        EXPECT_EQ(log_.completions[i].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(printer_->bulkOutTransfers(), chunks);
}

TEST_F(LibusbTransferTest, ReadReturnsWhatThePrinterSaid) {
    printer_->queueBulkIn({0x10, 0x20, 0x30});
    Bytes buffer(64, 0);
    ASSERT_EQ(transfer(false, kInPipe, buffer.data(), 64), kUsbSuccess);
    ASSERT_EQ(log_.completions.size(), 1U);
    EXPECT_EQ(log_.completions[0].result, kUsbSuccess);
    EXPECT_EQ(log_.completions[0].count, 3U);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 3), (Bytes{0x10, 0x20, 0x30}));
}

struct FailingWrite {
    std::string name;
    std::function<void(VirtualPrinter&)> fault;
    std::uint32_t timeoutMs;
    UsbReturn expected;

    friend void PrintTo(const FailingWrite& testCase, std::ostream* out) { *out << testCase.name; }
};

class LibusbFailingWriteTest : public LibusbTransferTest,
                               public ::testing::WithParamInterface<FailingWrite> {};

TEST_P(LibusbFailingWriteTest, CompletesWithTheFailure) {
    ASSERT_EQ(write(pattern(512, 9)), kUsbSuccess);
    GetParam().fault(*printer_);
    ASSERT_EQ(write(pattern(512, 10), GetParam().timeoutMs), kUsbSuccess) << "the transfer starts";
    ASSERT_EQ(log_.completions.size(), 2U);
    EXPECT_EQ(log_.completions[1].result, GetParam().expected);
    EXPECT_EQ(log_.completions[1].count, 0U);
    EXPECT_EQ(printer_->bulkOutTransfers(), std::vector<Bytes>{pattern(512, 9)}) << "only the first arrived";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LibusbFailingWriteTest,
    ::testing::Values(
        FailingWrite{"Stall", [](VirtualPrinter& p) { p.setBulkOutFault(SimStatus::Stall); }, kLinkTimeoutMs,
                     kUsbPipeStalled},
        FailingWrite{"DeviceError", [](VirtualPrinter& p) { p.setBulkOutFault(SimStatus::Error); },
                     kLinkTimeoutMs, kUsbError},
        FailingWrite{"NoAnswer", [](VirtualPrinter& p) { p.setBulkOutFault(SimStatus::Timeout); },
                     kShortTimeoutMs, kUsbTimeout},
        FailingWrite{"Unplugged", [](VirtualPrinter& p) { p.leaveBus(); }, kLinkTimeoutMs, kUsbNoDevice}),
    [](const auto& testInfo) { return testInfo.param.name; });

TEST_F(LibusbTransferTest, TransfersThatCannotStartTouchNothing) {
    Bytes bytes = pattern(16, 0);
    const struct {
        const char* name;
        std::uint8_t pipeRef;
        bool write;
        UsbReturn expected;
    } cases[] = {{"write to pipe 0", 0, true, kUsbBadArgument},
                 {"write to the bulk-in pipe", kInPipe, true, kUsbBadArgument},
                 {"read from the bulk-out pipe", kOutPipe, false, kUsbBadArgument},
                 {"pipe past the last", 3, true, kUsbBadArgument}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(transfer(c.write, c.pipeRef, bytes.data(), 16), c.expected);
    }
    EXPECT_EQ(platform_.writePipeAsync(interface_, kOutPipe, bytes.data(), 16, kLinkTimeoutMs, kLinkTimeoutMs,
                                       &CompletionLog::record, &log_),
              kUsbError)
        << "no event source could ever deliver its completion";
    EXPECT_TRUE(log_.completions.empty());
    EXPECT_TRUE(printer_->bulkOutTransfers().empty());
}

// The completion comes from the loop of the thread that started the transfer, once the
// interface's event source is in that loop.
TEST_F(LibusbTransferTest, CompletionWaitsForTheSourceInTheStartingThreadsLoop) {
    Bytes bytes = pattern(32, 5);
    UsbRef source = 0;
    ASSERT_EQ(platform_.createInterfaceAsyncEventSource(interface_, &source), kUsbSuccess);
    ASSERT_EQ(platform_.writePipeAsync(interface_, kOutPipe, bytes.data(), 32, kLinkTimeoutMs, kLinkTimeoutMs,
                                       &CompletionLog::record, &log_),
              kUsbSuccess);
    platform_.runCurrentLoop();
    EXPECT_TRUE(log_.completions.empty()) << "the source is not in the loop yet";

    std::thread other([&] {
        platform_.addSourceToCurrentLoop(source);
        platform_.runCurrentLoop();
        platform_.removeSourceFromCurrentLoop(source);
    });
    other.join();
    EXPECT_TRUE(log_.completions.empty()) << "another thread's loop does not deliver it";

    platform_.addSourceToCurrentLoop(source);
    platform_.runCurrentLoop();
    ASSERT_EQ(log_.completions.size(), 1U);
    EXPECT_EQ(log_.completions[0].thread, std::this_thread::get_id());
    EXPECT_EQ(log_.completions[0].count, 32U);
    platform_.removeSourceFromCurrentLoop(source);
    platform_.releaseObject(source);
}

// --- GET_DEVICE_ID, the printer class request the link reads the device ID with.

TEST_F(LibusbTransferTest, DeviceIdRequestReachesThePrinterExactly) {
    std::uint8_t configuration = 0;
    std::uint8_t number = 0;
    std::uint8_t setting = 0;
    ASSERT_EQ(platform_.getConfigurationValue(interface_, &configuration), kUsbSuccess);
    ASSERT_EQ(platform_.getInterfaceNumber(interface_, &number), kUsbSuccess);
    ASSERT_EQ(platform_.getAlternateSetting(interface_, &setting), kUsbSuccess);

    Bytes reply(256, 0);
    UsbControlRequest request{.bmRequestType = 0xA1,
                              .bRequest = 0,
                              .wValue = static_cast<std::uint16_t>(configuration - 1),
                              .wIndex = static_cast<std::uint16_t>(number << 8 | setting),
                              .wLength = 256,
                              .data = reply.data(),
                              .noDataTimeoutMs = 10000,
                              .completionTimeoutMs = 0,
                              .lengthDone = 0};
    ASSERT_EQ(platform_.controlRequest(interface_, request), kUsbSuccess);

    const std::vector<SetupPacket> seen = printer_->controlRequests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (SetupPacket{0xA1, 0, 0, 0x0000, 256}));

    const std::string text = printer_->deviceId().text();
    Bytes expected{static_cast<std::uint8_t>((text.size() + 2) >> 8),
                   static_cast<std::uint8_t>(text.size() + 2)};
    expected.insert(expected.end(), text.begin(), text.end());
    EXPECT_EQ(request.lengthDone, expected.size());
    expected.resize(256, 0);
    EXPECT_EQ(reply, expected);
}

TEST_F(LibusbTransferTest, DeviceIdRequestFailures) {
    const struct {
        const char* name;
        std::function<void(VirtualPrinter&)> fault;
        UsbReturn expected;
    } cases[] = {
        {"stall", [](VirtualPrinter& p) { p.setDeviceIdFault(SimStatus::Stall); }, kUsbPipeStalled},
        {"no answer", [](VirtualPrinter& p) { p.setDeviceIdFault(SimStatus::Timeout); }, kUsbTimeout},
        {"unplugged", [](VirtualPrinter& p) { p.leaveBus(); }, kUsbNoDevice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.fault(*printer_);
        Bytes reply(256, 0);
        UsbControlRequest request{.bmRequestType = 0xA1,
                                  .bRequest = 0,
                                  .wValue = 0,
                                  .wIndex = 0,
                                  .wLength = 256,
                                  .data = reply.data(),
                                  .noDataTimeoutMs = kShortTimeoutMs,
                                  .completionTimeoutMs = 0,
                                  .lengthDone = 0};
        EXPECT_EQ(platform_.controlRequest(interface_, request), c.expected);
        EXPECT_EQ(request.lengthDone, 0U);
        printer_->setDeviceIdFault(SimStatus::Ok);
    }
}

} // namespace
} // namespace tov::testing

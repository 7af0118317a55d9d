/*
 * Streams ROM data and junk through the simulated link into a virtual printer and checks what the
 * firmware-update protocol record and the printer's bulk-out bookkeeping hold afterwards. Each
 * test opens the bench's link, sends whole blocks, closes the link, and only then reads the record
 * and the counters.
 */
#include "tests/sim/support/HostCommands.h"
#include "tests/sim/support/UpdateBench.h"

#include <gtest/gtest.h>
#include <numeric>

namespace tov {
namespace {

// Neither the printer's log nor its protocol keeps the image: only counts, a digest and a
// bounded prefix of the raw transfers.
TEST(RomStream, A64MiBImageLeavesOnlyBoundedBookkeeping) {
    constexpr std::uint64_t kSize = std::uint64_t{64} << 20U;
    constexpr std::uint64_t kBlocks = kSize / UpdateBench::kBlockSize;
    FirmwareUpdateSettings settings;
    // Starting in flush mode skips the shift, so every block sent counts as ROM data from the
    // first one on.
    settings.startInFlushMode = true;
    settings.expectedRomBytes = kSize;
    // A write time this long keeps the state at Writing when the record is read below.
    settings.writeSeconds = 1e6;
    UpdateBench bench(settings);
    ASSERT_EQ(bench.link.open(UpdateBench::kProductID), Status::Success);

    Sha256Hasher sent;
    std::vector<std::uint8_t> block(UpdateBench::kBlockSize);
    // A fixed xorshift32 sequence from seed 1 fills the template block, so every run sends the
    // same bytes.
    std::uint32_t x = 1;
    for (std::uint8_t& byte : block) {
        x ^= x << 13U;
        x ^= x >> 17U;
        x ^= x << 5U;
        byte = static_cast<std::uint8_t>(x);
    }
    for (std::uint64_t i = 0; i < kBlocks; ++i) {
        // Each block differs in its first bytes, so that a lost or repeated block changes the digest.
        for (std::size_t k = 0; k < sizeof i; ++k) {
            // Writes i little-endian into the first eight bytes; block 3, for example, starts 03
            // 00 00 00 00 00 00 00.
            block[k] = static_cast<std::uint8_t>(i >> (8U * k));
        }
        sent.update(block);
        ASSERT_EQ(bench.link.send(block), Status::Success) << "block " << i;
    }
    bench.link.close();

    const FirmwareUpdateRecord record = bench.protocol->record();
    EXPECT_EQ(record.romBytes, kSize);
    EXPECT_EQ(record.romDigest, sent.hexDigest());
    // ROM data goes only into romBytes and romDigest, not into the list of received entries.
    EXPECT_TRUE(record.received.empty());
    EXPECT_EQ(record.state(), PrinterState::Writing);

    EXPECT_EQ(bench.printer->bulkOutByteCount(), kSize);
    EXPECT_EQ(bench.printer->bulkOutTransferCount(), kBlocks);
    const std::vector<std::vector<std::uint8_t>> log = bench.printer->bulkOutTransfers();
    const std::size_t logged =
        std::accumulate(log.begin(), log.end(), std::size_t{0},
                        [](std::size_t sum, const auto& transfer) { return sum + transfer.size(); });
    EXPECT_EQ(logged, VirtualPrinter::kDefaultBulkOutLogLimit); // the first 256 blocks fit exactly
}

TEST(RomStream, JunkInNormalModeMakesOneEntry) {
    UpdateBench bench(FirmwareUpdateSettings{});
    ASSERT_EQ(bench.link.open(UpdateBench::kProductID), Status::Success);
    const std::vector<std::uint8_t> junk(UpdateBench::kBlockSize, 0xEE);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(bench.link.send(junk), Status::Success);
    }
    bench.link.close();
    const FirmwareUpdateRecord record = bench.protocol->record();
    // A thousand identical sends outside flush mode merge into a single received entry that counts
    // transfers and total size, and none of them counts as ROM data.
    ASSERT_EQ(record.received.size(), 1U);
    EXPECT_EQ(record.received[0].transfers, 1000U);
    EXPECT_EQ(record.received[0].size, 1000U * junk.size());
    EXPECT_EQ(record.romBytes, 0U);
}

} // namespace
} // namespace tov

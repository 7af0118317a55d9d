/*
 * Tests how the simulated printer's update protocol reacts to injected faults: unplugging, device
 * ID failures, status codes, bulk-write failures and busy spells. Each fault fires on a trigger,
 * either after a count of ROM bytes or after some seconds in a printer state. FlushBench starts
 * the printer already in flush mode, expecting kDataSize bytes, with the link open. Each case
 * sends data, advances the simulated clock and then checks the mode the printer reports and the
 * protocol's record of bytes, digest, state changes and faults. The busy and normal-mode tests
 * build an UpdateBench directly from settings.
 */
#include "tests/sim/support/HostCommands.h"
#include "tests/sim/support/UpdateBench.h"

#include <functional>
#include <gtest/gtest.h>

namespace tov {
namespace {

constexpr std::uint16_t kProductID = UpdateBench::kProductID;
constexpr std::uint64_t kBlock = UpdateBench::kBlockSize;
// The image is sixteen blocks long, so byte-count triggers can fall on a block boundary or inside
// a block.
constexpr std::uint64_t kDataSize = 16 * kBlock;

// The bytes are pseudo-random but the same on every call: a linear congruential step from the
// fixed seed 12345, wrapping modulo 2^32 in uint32, with each byte taken from the top 8 bits of
// the state. This keeps the expected digests reproducible between runs.
std::vector<std::uint8_t> romData(std::uint64_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t x = 12345;
    for (std::uint8_t& byte : bytes) {
        x = x * 1103515245U + 12345U;
        byte = static_cast<std::uint8_t>(x >> 24U);
    }
    return bytes;
}

// Gives a hex SHA-256 of the bytes, in the form compared against record.romDigest.
std::string digestOf(std::span<const std::uint8_t> bytes) {
    Sha256Hasher hash;
    hash.update(bytes);
    return hash.hexDigest();
}

// A printer already in flush mode that waits for kDataSize bytes, with one fault; the link is
// open for the whole case.
struct FlushBench : UpdateBench {
    explicit FlushBench(ProtocolFault fault) : UpdateBench(settingsWith(std::move(fault))) {
        // A failed open is recorded as a test failure, but the case still runs on the bench.
        EXPECT_EQ(link.open(kProductID), Status::Success);
    }
    // The link is closed in the destructor, so each case's bench releases it before the next row
    // builds its own.
    ~FlushBench() { link.close(); }
    FlushBench(const FlushBench&) = delete;
    FlushBench& operator=(const FlushBench&) = delete;

    // The single fault is the only one in the settings. The 100 s write time matches the "never
    // fires" case, which sleeps 100 s and then expects WritingFinished.
    static FirmwareUpdateSettings settingsWith(ProtocolFault fault) {
        FirmwareUpdateSettings settings;
        settings.startInFlushMode = true;
        settings.expectedRomBytes = kDataSize;
        settings.writeSeconds = 100.0;
        settings.faults = {std::move(fault)};
        return settings;
    }

    // Initialised after the base bench, with the same content in every bench, so checks can slice
    // it and hash it.
    const std::vector<std::uint8_t> data = romData(kDataSize);
};

TEST(ProtocolFaults, DuringSendingAndWriting) {
    struct Case {
        const char* name;
        ProtocolFault fault;
        std::function<void(FlushBench&)> check;
    };
    // sentWhole is what sendRomData reports, which can be fewer bytes than the printer actually
    // took. In the first row the unplug falls at 10,000 bytes, inside the third block: the send
    // reports 2 * kBlock while the record holds 10,000 bytes and the digest of exactly those
    // bytes.
    const auto unplugAfter = [](std::uint64_t taken, std::uint64_t sentWhole) {
        return [=](FlushBench& bench) {
            EXPECT_EQ(bench.sendRomData(bench.data), sentWhole);
            const FirmwareUpdateRecord record = bench.protocol->record();
            EXPECT_EQ(record.romBytes, taken);
            EXPECT_EQ(record.romDigest, digestOf(std::span(bench.data).first(taken)));
            // After an unplug the printer is gone, so the mode cannot be read and the result is
            // empty.
            EXPECT_EQ(record.state(), PrinterState::Unplugged);
            EXPECT_FALSE(bench.printer->isPresent());
            EXPECT_EQ(bench.readMode(), std::nullopt);
        };
    };
    const Case cases[] = {
        {"unplugged inside a block: it takes exactly the bytes before",
         UnplugFault{FaultTrigger::afterRomBytes(10'000)}, unplugAfter(10'000, 2 * kBlock)},
        {"unplugged after three whole blocks", UnplugFault{FaultTrigger::afterRomBytes(3 * kBlock)},
         unplugAfter(3 * kBlock, 3 * kBlock)},
        {"device ID fails after two blocks",
         DeviceIdFault{FaultTrigger::afterRomBytes(2 * kBlock), SimStatus::Timeout},
         [](FlushBench& bench) {
             // The trigger is at two blocks, so after the first block the device ID still reads
             // Flush. Sending the rest crosses the trigger, after which the mode is unreadable,
             // yet the record shows that every byte was still taken.
             EXPECT_EQ(bench.sendRomData(std::span(bench.data).first(kBlock)), kBlock);
             EXPECT_EQ(bench.readMode(), RomMode::Flush);
             EXPECT_EQ(bench.sendRomData(std::span(bench.data).subspan(kBlock)), kDataSize - kBlock);
             EXPECT_EQ(bench.readMode(), std::nullopt);
             EXPECT_EQ(bench.protocol->record().romBytes, kDataSize); // data still goes in
         }},
        {"device ID fails 10 s into flush mode",
         DeviceIdFault{FaultTrigger::after(PrinterState::Flush, 10.0), SimStatus::Stall},
         [](FlushBench& bench) {
             // The trigger counts time in the flush state, so the fault is stamped 10 s after the
             // first state change, when flush mode began.
             bench.usb.clock.sleepFor(10.0);
             EXPECT_EQ(bench.readMode(), std::nullopt);
             const FirmwareUpdateRecord record = bench.protocol->record();
             ASSERT_EQ(record.faults.size(), 1U);
             EXPECT_EQ(record.faults[0].what, "device ID stall");
             EXPECT_DOUBLE_EQ(record.faults[0].seconds, record.states[0].seconds + 10.0);
         }},
        {"STA 90 after two blocks", StatusFault{FaultTrigger::afterRomBytes(2 * kBlock), "90"},
         [](FlushBench& bench) {
             // The status fault fires once the second block has gone in, and the reported mode
             // turns to FlushFailed.
             EXPECT_EQ(bench.sendRomData(std::span(bench.data).first(kBlock)), kBlock);
             EXPECT_EQ(bench.readMode(), RomMode::Flush);
             EXPECT_EQ(bench.sendRomData(std::span(bench.data).subspan(kBlock, kBlock)), kBlock);
             EXPECT_EQ(bench.readMode(), RomMode::FlushFailed);
         }},
        {"STA A0 5 s into writing", StatusFault{FaultTrigger::after(PrinterState::Writing, 5.0), "A0"},
         [](FlushBench& bench) {
             // Writing starts only after all kDataSize bytes arrive, so the 5 s are counted from
             // the last state change and the fault is stamped at that change plus 5 s.
             EXPECT_EQ(bench.sendRomData(bench.data), kDataSize);
             bench.usb.clock.sleepFor(5.0);
             EXPECT_EQ(bench.readMode(), RomMode::FlushError);
             const FirmwareUpdateRecord record = bench.protocol->record();
             ASSERT_EQ(record.faults.size(), 1U);
             EXPECT_EQ(record.faults[0].what, "STA A0");
             EXPECT_DOUBLE_EQ(record.faults[0].seconds, record.states.back().seconds + 5.0);
         }},
        {"STA C0 long before the writing ends", StatusFault{FaultTrigger::afterRomBytes(kBlock), "C0"},
         [](FlushBench& bench) {
             // A C0 status changes only the mode that is reported. The printer's recorded state
             // stays Flush, although the mode read back is WritingFinished.
             EXPECT_EQ(bench.sendRomData(std::span(bench.data).first(kBlock)), kBlock);
             EXPECT_EQ(bench.readMode(), RomMode::WritingFinished);
             EXPECT_EQ(bench.protocol->record().state(), PrinterState::Flush);
         }},
        {"unplugged 5 s into writing", UnplugFault{FaultTrigger::after(PrinterState::Writing, 5.0)},
         [](FlushBench& bench) {
             EXPECT_EQ(bench.sendRomData(bench.data), kDataSize);
             bench.usb.clock.sleepFor(5.0);
             EXPECT_EQ(bench.readMode(), std::nullopt);
             const FirmwareUpdateRecord record = bench.protocol->record();
             // Three state changes are expected: flush, writing, and then the unplug exactly 5 s
             // after writing began.
             ASSERT_EQ(record.states.size(), 3U);
             EXPECT_EQ(record.states[2].state, PrinterState::Unplugged);
             EXPECT_DOUBLE_EQ(record.states[2].seconds - record.states[1].seconds, 5.0);
         }},
        {"a trigger never reached never fires", UnplugFault{FaultTrigger::afterRomBytes(kDataSize + 1)},
         [](FlushBench& bench) {
             EXPECT_EQ(bench.sendRomData(bench.data), kDataSize);
             bench.usb.clock.sleepFor(100.0);
             EXPECT_EQ(bench.readMode(), RomMode::WritingFinished);
             EXPECT_TRUE(bench.protocol->record().faults.empty());
         }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh bench is built for each row, so no fault, clock time or link state carries over
        // from one row to the next.
        FlushBench bench(row.fault);
        row.check(bench);
    }
}

// The failure fires 100 bytes into the third block. The send reports only the two whole blocks,
// and every later send reports 0 bytes. The clock's sleep count is unchanged, so the failure
// answers at once rather than after a time-out. The printer has still taken 2 * kBlock + 100 bytes
// and stays present in flush mode.
TEST(ProtocolFaults, AFailingBulkWriteAnswersAtOnceAfterTheBytesItTook) {
    for (const SimStatus status : {SimStatus::Stall, SimStatus::Error, SimStatus::Timeout}) {
        SCOPED_TRACE(::testing::PrintToString(status));
        FlushBench bench(BulkOutFault{FaultTrigger::afterRomBytes(2 * kBlock + 100), status});
        const int sleepsBefore = bench.usb.clock.sleeps();
        EXPECT_EQ(bench.sendRomData(bench.data), 2 * kBlock);
        EXPECT_EQ(bench.sendRomData(bench.data), 0U);      // and every transfer after it
        EXPECT_EQ(bench.usb.clock.sleeps(), sleepsBefore); // no waiting for a time-out
        EXPECT_EQ(bench.protocol->record().romBytes, 2 * kBlock + 100);
        EXPECT_EQ(bench.printer->bulkOutByteCount(), 2 * kBlock + 100);
        EXPECT_TRUE(bench.printer->isPresent());
        EXPECT_EQ(bench.readMode(), RomMode::Flush);
    }
}

TEST(ProtocolFaults, BusyForAWhileOrForEver) {
    struct Case {
        const char* name;
        BusyFault busy;
        double waitSeconds;
        RomMode modeAfterTheWait;
        std::vector<PrinterState> states;
    };
    // Both rows start busy 0 s into normal mode. std::nullopt means the busy spell never ends:
    // after 1000 s the printer is still NormalBusy and only one state change is recorded. The
    // timed row returns to Normal after its 300 s.
    const Case cases[] = {
        {"300 s from the start",
         {FaultTrigger::after(PrinterState::Normal, 0.0), 300.0},
         300.0,
         RomMode::NormalReady,
         {PrinterState::Busy, PrinterState::Normal}},
        {"for ever",
         {FaultTrigger::after(PrinterState::Normal, 0.0), std::nullopt},
         1000.0,
         RomMode::NormalBusy,
         {PrinterState::Busy}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        FirmwareUpdateSettings settings;
        settings.faults = {row.busy};
        // With shiftReturn set to Never, the only thing changing the state is the busy fault.
        settings.shiftReturn = ShiftReturn::Never;
        UpdateBench bench(settings);
        EXPECT_EQ(bench.poll(), RomMode::NormalBusy);
        // A busy printer ignores the shift command.
        ASSERT_EQ(bench.sendMessages({hostXmlCommand()}), Status::Success);
        EXPECT_TRUE(bench.printer->isPresent());
        // at(0) throws if nothing was received, so this also checks that the command reached the
        // printer and was logged as ignored.
        EXPECT_EQ(bench.protocol->record().received.at(0).ignoredBecause, "busy");
        bench.usb.clock.sleepFor(row.waitSeconds);
        EXPECT_EQ(bench.poll(), row.modeAfterTheWait);
        const FirmwareUpdateRecord record = bench.protocol->record();
        std::vector<PrinterState> states;
        for (const StateChange& change : record.states) {
            states.push_back(change.state);
        }
        EXPECT_EQ(states, row.states);
        // The 300 s gap is checked only for the row whose busy spell ends.
        if (states.size() == 2) {
            EXPECT_DOUBLE_EQ(record.states[1].seconds - record.states[0].seconds, 300.0);
        }
    }
}

TEST(ProtocolFaults, BusyLaterThenTheShiftWorksOnceItIsOver) {
    FirmwareUpdateSettings settings;
    // The printer turns busy 40 s into normal mode and stays busy for 1000 s, that is, until 1040
    // s.
    settings.faults = {BusyFault{FaultTrigger::after(PrinterState::Normal, 40.0), 1000.0}};
    settings.shiftReturn = ShiftReturn::Never;
    UpdateBench bench(settings);
    // At 45 s the printer is inside the busy spell. The next sleep brings the clock to 1045 s,
    // past its end at 1040 s, so the poll after it reads NormalReady.
    bench.usb.clock.sleepFor(45.0);
    EXPECT_EQ(bench.poll(), RomMode::NormalBusy);
    bench.usb.clock.sleepFor(1000.0);
    EXPECT_EQ(bench.poll(), RomMode::NormalReady);
    // Once the printer is free, the settings block and the update-mode block make it leave the
    // bus. That gives four states: normal, busy, normal again, then LeftBus.
    ASSERT_EQ(bench.sendMessages({hostSettingsBlock(), hostUpdateModeBlock()}), Status::Success);
    EXPECT_FALSE(bench.printer->isPresent());
    const FirmwareUpdateRecord record = bench.protocol->record();
    ASSERT_EQ(record.states.size(), 4U);
    EXPECT_EQ(record.states[1].state, PrinterState::Busy);
    EXPECT_DOUBLE_EQ(record.states[1].seconds - record.states[0].seconds, 40.0);
    EXPECT_DOUBLE_EQ(record.states[2].seconds - record.states[1].seconds, 1000.0);
    EXPECT_EQ(record.states[3].state, PrinterState::LeftBus);
}

TEST(ProtocolFaults, UnpluggedInNormalModeAtATime) {
    FirmwareUpdateSettings settings;
    settings.faults = {UnplugFault{FaultTrigger::after(PrinterState::Normal, 20.0)}};
    UpdateBench bench(settings);
    // Sleeping exactly 20 s is enough to fire the trigger, after which the printer can no longer
    // be found on the link.
    bench.usb.clock.sleepFor(20.0);
    EXPECT_EQ(bench.link.findPrinter(kProductID), Status::PrinterNotFound);
    EXPECT_EQ(bench.protocol->record().state(), PrinterState::Unplugged);
}

} // namespace
} // namespace tov

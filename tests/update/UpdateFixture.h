#pragma once

#include "FakeUpdateHost.h"
#include "ManualClock.h"
#include "ObservedProtocol.h"
#include "sim/VirtualUsbBackend.h"
#include "sim/VirtualUsbBus.h"
#include "support/TempFolder.h"
#include "update/FirmwareUpdate.h"
#include "update/UpdateObserver.h"
#include "update/UpdatePlan.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tov {

// A value an update showed, with the clock time it was shown.
struct BarValue {
    double value = 0.0;
    double seconds = 0.0;
};
struct StateSeen {
    ProgressState state = ProgressState::Default;
    double seconds = 0.0;
};
struct BlinkSeen {
    bool shown = false;
    double seconds = 0.0;
};

// Device ID reads after a clock time (excluded), up to another (included).
[[nodiscard]] std::vector<DeviceIdRead> readsAfter(const std::vector<DeviceIdRead>& reads, double after,
                                                   double upTo = std::numeric_limits<double>::infinity());
[[nodiscard]] std::vector<double> timesOf(const std::vector<DeviceIdRead>& reads);
[[nodiscard]] std::vector<double> timesOf(const std::vector<BarValue>& values);
// The times are the expected ones to the clock's resolution.
void expectTimes(const std::vector<double>& times, const std::vector<double>& expected);

// Everything an update told its observer, with the clock time.
class UpdateRecorder final : public UpdateObserver {
public:
    explicit UpdateRecorder(const ManualClock& clock) : clock_(clock) {}

    std::vector<StateSeen> states;
    std::vector<BarValue> sendBar;
    std::vector<BarValue> writeBar;
    // The write bar's values that were to be drawn at once (the finishing run).
    std::vector<BarValue> writeBarDrawnNow;
    std::vector<BlinkSeen> blinks;
    std::vector<DeviceId> printersRead;
    std::optional<UpdateOutcome> outcome;
    double endedAt = 0.0;

    [[nodiscard]] std::vector<ProgressState> stateSequence() const;
    // Clock time at which the state was set first; none when it never was.
    [[nodiscard]] std::optional<double> timeOf(ProgressState state) const;

    void progressStateChanged(ProgressState state) override;
    void sendBarMoved(float percent) override;
    void writeBarMoved(float percent, bool drawNow) override;
    void writingMessageBlinked(bool shown) override;
    void printerRead(const DeviceId& printer) override;
    void updateEnded(const UpdateOutcome& outcome) override;

private:
    const ManualClock& clock_;
};

// An update on the virtual printer bus, without Qt: the test's thread is the UI thread, and the
// clock moves only when every thread of the update waits, so every interval is exact.
class UpdateFixture : public ::testing::Test {
protected:
    static constexpr std::uint16_t kProductId = 0x1101;
    static constexpr std::uint32_t kDataSize = 10000;
    // The printer's firmware is older than the ROM data's.
    static constexpr const char* kPrinterVersion = "1.10A";
    static constexpr const char* kRomVersion = "1.20A";

    struct PrinterSetup {
        std::uint16_t productId = kProductId;
        std::string version = kPrinterVersion;
        bool zavi = false; // its command sets name ZAVI: it takes the XML command
    };

    [[nodiscard]] std::filesystem::path romPath(const std::string& name) const;
    // A ROM data file of dataSize seeded bytes below the data folder.
    std::filesystem::path writeRom(const std::string& name, std::uint32_t productId = kProductId,
                                   const std::string& version = kRomVersion,
                                   std::uint32_t dataSize = kDataSize, std::uint32_t flushTime = 20);
    // SHA-256 of the ROM data that writeRom writes for that size.
    [[nodiscard]] static std::string romDataDigest(std::uint32_t dataSize);
    // Settings of a printer that takes the update: back in flush mode 10 s after the shift
    // command, expecting kDataSize bytes, writing for 30 s.
    [[nodiscard]] static FirmwareUpdateSettings updateSettings(std::uint32_t expectedRomBytes = kDataSize);

    // Plugs in a printer of ours running the update protocol.
    void attachUpdatingPrinter(FirmwareUpdateSettings settings, const PrinterSetup& setup);
    void attachUpdatingPrinter(FirmwareUpdateSettings settings = updateSettings()) {
        attachUpdatingPrinter(std::move(settings), PrinterSetup{});
    }

    // The start-up file of the data folder and the printer check, as step 1 runs them.
    void passStepOne();
    // Starts the update and serves the UI thread until it has ended; eachPass runs after every
    // task and whenever the clock moves.
    void runUpdate(const std::function<void()>& eachPass = {});
    // Starts the next update on a fresh printer: a new update object, recorder and plan.
    void startOver();

    // Nothing is held on the platform or by any printer: every link was closed.
    void expectNothingHeld() const;
    [[nodiscard]] Status endStatus() const;
    // The alert that the wizard shows on step 2 for how the update ended, by its key, and whether
    // it ends the program.
    void expectEndAlert(std::string_view key, bool endsProgram) const;

    ManualClock clock;
    VirtualUsbBus bus{clock};
    VirtualUsbBackend usb{bus};
    testing::TempFolder dataFolder;
    FakeUpdateHost host{clock};
    std::unique_ptr<UpdateRecorder> seen = std::make_unique<UpdateRecorder>(clock);
    std::unique_ptr<FirmwareUpdate> update = std::make_unique<FirmwareUpdate>(host, *seen, usb, clock);
    UpdatePlan plan;
    std::shared_ptr<VirtualPrinter> printer;
    std::shared_ptr<ObservedProtocol> protocol;
    // Clock time at which runUpdate pressed Start.
    double startedAt = 0.0;
};

} // namespace tov

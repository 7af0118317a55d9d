#pragma once

#include "sim/FirmwareUpdateRecord.h"
#include "sim/FirmwareUpdateSettings.h"
#include "sim/PrinterProtocol.h"
#include "text/Sha256Hasher.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tov {

// A printer of ours during a firmware update, with no thread of its own: whatever moves with
// time (busy spells, the return to the bus, the end of writing, faults) is caught up from the
// clock whenever the printer is next asked anything.
//
// Normal mode: STA is the device ID's own (normally "10"), "30" while busy. Each bulk-out
// transfer is one message. The settings block, then the update-mode block as the very next
// transfer, or the XML vendor command, shifts the printer: it leaves the bus at once and comes
// back as the settings say. Other data is taken, logged as unrecognised and has no effect;
// it also breaks a pending settings block. Commands are matched byte for byte, whole.
//
// Flush mode: every byte taken counts as ROM data (count and SHA-256, never kept). Once the
// expected number has arrived the printer writes for the set time (STA "80") and then shows
// the outcome ("C0", or "90" / "A0" on failure).
//
// Set on one printer only. Any thread may read the record.
class FirmwareUpdateProtocol final : public PrinterProtocol {
public:
    explicit FirmwareUpdateProtocol(FirmwareUpdateSettings settings);

    void attached(PrinterContext& printer) override;
    void catchUp(PrinterContext& printer) override;
    [[nodiscard]] SimTransferResult bulkOut(PrinterContext& printer, std::uint8_t endpointAddress,
                                            std::span<const std::uint8_t> data) override;
    // Nothing to say on the bulk-in pipe: a read times out.
    [[nodiscard]] SimTransferResult bulkIn(PrinterContext& printer, std::uint8_t endpointAddress,
                                           std::span<std::uint8_t> buffer) override;

    // The ROM data bytes to wait for, from the next time the printer is asked anything.
    void setExpectedRomBytes(std::optional<std::uint64_t> bytes);
    // Up to the last time the printer was asked anything (ask it, e.g. isPresent(), to catch up).
    [[nodiscard]] FirmwareUpdateRecord record() const;

private:
    enum class EventKind : std::uint8_t { Return, WritingStarts, WritingEnds, FaultFires, BusyEnds };
    struct Event {
        double seconds = 0.0;
        EventKind kind = EventKind::Return;
        std::size_t fault = 0;
    };
    struct ArmedFault {
        ProtocolFault fault;
        bool fired = false;
        double firedAt = 0.0;
        bool ended = false; // a busy spell that is over
    };

    // All private helpers expect the lock to be held.
    void start(PrinterContext& printer);
    void advance(PrinterContext& printer, double now);
    [[nodiscard]] std::optional<Event> nextEvent(double now) const;
    void apply(PrinterContext& printer, const Event& event);
    void fire(PrinterContext& printer, ArmedFault& armed, double seconds);
    void enter(PrinterState state, double seconds);
    void noteState(double seconds);
    [[nodiscard]] bool busy() const;
    [[nodiscard]] std::optional<double> triggerTime(const FaultTrigger& trigger) const;
    [[nodiscard]] std::optional<std::uint64_t> nextRomBoundary() const;
    // The STA text of the present state; none while the printer is off the bus.
    [[nodiscard]] std::optional<std::string> statusToShow() const;
    void showStatus(PrinterContext& printer) const;
    [[nodiscard]] SimTransferResult takeMessage(PrinterContext& printer, std::span<const std::uint8_t> data,
                                                double now);
    [[nodiscard]] SimTransferResult takeRomData(PrinterContext& printer, std::span<const std::uint8_t> data,
                                                double now);
    void takeUnrecognised(std::span<const std::uint8_t> data, double now);
    void shift(PrinterContext& printer, double now);

    mutable std::mutex mutex_;
    const FirmwareUpdateSettings settings_;
    std::optional<std::uint64_t> expectedRomBytes_;
    double expectedSince_ = 0.0;
    std::optional<std::optional<std::uint64_t>> newExpectedRomBytes_; // set, not yet caught up
    std::vector<ArmedFault> faults_;

    const std::vector<std::uint8_t> settingsBlock_;
    const std::vector<std::uint8_t> updateModeBlock_;
    const std::vector<std::uint8_t> xmlCommand_;

    bool started_ = false;
    double startedAt_ = 0.0;
    std::string normalStatus_;
    PrinterState state_ = PrinterState::Normal; // never Busy: that is shown over Normal
    double stateSince_ = 0.0;
    std::map<PrinterState, double> firstEntered_;
    std::optional<double> returnAt_;
    bool afterSettingsBlock_ = false;
    std::optional<SimStatus> bulkOutFailure_;
    std::optional<std::string> forcedStatus_;

    std::uint64_t romBytes_ = 0;
    double lastRomAt_ = 0.0;
    Sha256Hasher romDigest_;

    std::vector<ReceivedData> received_;
    std::vector<StateChange> states_;
    std::vector<FiredFault> firedFaults_;
};

} // namespace tov

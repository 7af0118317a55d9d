/*
 * Simulates a printer's side of a firmware update over USB bulk transfers as a timed state
 * machine. Each public entry locks mutex_ and calls advance, which applies every event due by the
 * printer's clock, earliest first: a return after leaving the bus, the start and end of writing,
 * and armed faults firing or busy spells ending. In Normal state, bulk-out data is matched against
 * three known messages, and an accepted update-mode block or XML command takes the printer off the
 * bus. In Flush and later states it is counted and hashed as ROM data. The device ID status
 * follows the state.
 */
#include "sim/FirmwareUpdateProtocol.h"

#include "BuildConfig.h"
#include "text/Hex.h"
#include "sim/ShiftCommandBytes.h"
#include "sim/SimStatusNames.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <type_traits>
#include <variant>

namespace tov {

namespace {

constexpr std::string_view kSettingsBlockName = "block1";
constexpr std::string_view kUpdateModeBlockName = "block2";
constexpr std::string_view kXmlCommandName = "xml";

constexpr const char* kFlushStatus = "80";
constexpr const char* kBusyStatus = "30";

const char* outcomeStatus(WriteOutcome outcome) {
    switch (outcome) {
    case WriteOutcome::Finished:
        return "C0";
    case WriteOutcome::Failed5:
        return "90";
    case WriteOutcome::Failed6:
        return "A0";
    }
    return "C0";
}

bool same(std::span<const std::uint8_t> data, const std::vector<std::uint8_t>& bytes) {
    // The four-iterator std::equal also compares lengths, so a transfer that only starts with a
    // block doesn't match.
    return std::equal(data.begin(), data.end(), bytes.begin(), bytes.end());
}

std::string secondsText(double seconds) {
    std::array<char, 32> text{};
    // %g keeps the text short: 2.5 gives "2.5" and 10.0 gives "10".
    std::snprintf(text.data(), text.size(), "%g", seconds);
    return text.data();
}

const FaultTrigger& triggerOf(const ProtocolFault& fault) {
    return std::visit(
        [](const auto& kind) -> const FaultTrigger& {
            if constexpr (std::is_same_v<std::decay_t<decltype(kind)>, UnplugFault>) {
                return kind.at;
            } else {
                return kind.from;
            }
        },
        fault);
}

} // namespace

FirmwareUpdateProtocol::FirmwareUpdateProtocol(FirmwareUpdateSettings settings)
    : settings_(std::move(settings)), expectedRomBytes_(settings_.expectedRomBytes),
      settingsBlock_(printerSettingsBlock()), updateModeBlock_(printerUpdateModeBlock()),
      xmlCommand_(printerXmlUpdateCommand(kVendorHost)) {
    // The faults start unfired in the configured order, which nextEvent also uses to break ties.
    for (const ProtocolFault& fault : settings_.faults) {
        faults_.push_back({.fault = fault});
    }
}

void FirmwareUpdateProtocol::attached(PrinterContext& printer) {
    const std::lock_guard lock(mutex_);
    // start runs once, so attaching again does not restart the clock.
    start(printer);
}

void FirmwareUpdateProtocol::catchUp(PrinterContext& printer) {
    const std::lock_guard lock(mutex_);
    advance(printer, printer.now());
}

void FirmwareUpdateProtocol::setExpectedRomBytes(std::optional<std::uint64_t> bytes) {
    const std::lock_guard lock(mutex_);
    // Only queued. It takes effect at the next advance, which stamps expectedSince_ with that
    // moment.
    newExpectedRomBytes_ = bytes;
}

FirmwareUpdateRecord FirmwareUpdateProtocol::record() const {
    const std::lock_guard lock(mutex_);
    return {.received = received_,
            .romBytes = romBytes_,
            .romDigest = romDigest_.hexDigest(),
            .states = states_,
            .faults = firedFaults_};
}

// --- Time.

void FirmwareUpdateProtocol::start(PrinterContext& printer) {
    // advance calls start on every entry, so a transfer that arrives before attached still starts
    // the clock.
    if (started_) {
        return;
    }
    started_ = true;
    startedAt_ = printer.now();
    lastRomAt_ = startedAt_;
    // The device ID status at start, or "10" without one, is shown again whenever the printer is
    // in Normal and not busy.
    normalStatus_ = printer.deviceId().status.value_or("10");
    state_ = settings_.startInFlushMode ? PrinterState::Flush : PrinterState::Normal;
    stateSince_ = startedAt_;
    // Entered before advance, so faults triggered relative to the starting state can fire at the
    // very start.
    firstEntered_.emplace(state_, startedAt_);
    // Faults of the first moment come before the first state is noted: busy from the start
    // shows as busy, not as a normal state of no length.
    advance(printer, startedAt_);
    noteState(startedAt_);
}

void FirmwareUpdateProtocol::advance(PrinterContext& printer, double now) {
    start(printer);
    if (newExpectedRomBytes_) {
        // The printer learns it now: data it already holds is written from now on.
        expectedRomBytes_ = *newExpectedRomBytes_;
        expectedSince_ = now;
        newExpectedRomBytes_.reset();
    }
    // Each applied event clears its own condition (a state change, a fired or ended flag, or
    // returnAt_ reset), so the loop ends once nothing more is due.
    while (const std::optional<Event> event = nextEvent(now)) {
        apply(printer, *event);
    }
    // The status is refreshed once after all events, so intermediate states never show.
    showStatus(printer);
}

std::optional<FirmwareUpdateProtocol::Event> FirmwareUpdateProtocol::nextEvent(double now) const {
    std::optional<Event> next;
    const auto consider = [&](double seconds, EventKind kind, std::size_t fault = 0) {
        // Only events due by now count. On equal times the first one considered wins: a return
        // before writing, and earlier faults before later ones.
        if (seconds <= now && (!next || seconds < next->seconds)) {
            next = Event{seconds, kind, fault};
        }
    };
    if (state_ == PrinterState::LeftBus && returnAt_) {
        consider(*returnAt_, EventKind::Return);
    }
    if (state_ == PrinterState::Flush && expectedRomBytes_ && romBytes_ >= *expectedRomBytes_) {
        // Writing starts at the latest of entering Flush, the last ROM data and learning the size.
        // Flush at 5 s, last data at 12 s and the size learned at 8 s give 12 s.
        consider(std::max({stateSince_, lastRomAt_, expectedSince_}), EventKind::WritingStarts);
    }
    if (state_ == PrinterState::Writing) {
        consider(stateSince_ + settings_.writeSeconds, EventKind::WritingEnds);
    }
    for (std::size_t i = 0; i < faults_.size(); ++i) {
        const ArmedFault& armed = faults_[i];
        if (!armed.fired) {
            if (const std::optional<double> at = triggerTime(triggerOf(armed.fault))) {
                consider(*at, EventKind::FaultFires, i);
            }
        } else if (const auto* spell = std::get_if<BusyFault>(&armed.fault);
                   spell != nullptr && spell->forSeconds && !armed.ended) {
            // A fired busy fault with a length ends at its firing time plus that length. One
            // without a length stays busy.
            consider(armed.firedAt + *spell->forSeconds, EventKind::BusyEnds, i);
        }
    }
    return next;
}

std::optional<double> FirmwareUpdateProtocol::triggerTime(const FaultTrigger& trigger) const {
    if (trigger.romBytes) {
        // A byte trigger falls due at the time of the last ROM data once the count reaches it.
        // takeRomData's splitting makes that the transfer that crossed it.
        return romBytes_ >= *trigger.romBytes ? std::optional(lastRomAt_) : std::nullopt;
    }
    if (trigger.state == PrinterState::Normal) {
        // Normal-state triggers count from start, even when the printer started in Flush.
        return startedAt_ + trigger.seconds;
    }
    const auto entered = firstEntered_.find(trigger.state);
    // Other states count from their first entry and are never due before it.
    return entered == firstEntered_.end() ? std::nullopt : std::optional(entered->second + trigger.seconds);
}

void FirmwareUpdateProtocol::apply(PrinterContext& printer, const Event& event) {
    switch (event.kind) {
    case EventKind::Return:
        returnAt_.reset();
        enter(settings_.shiftReturn == ShiftReturn::FlushMode ? PrinterState::Flush : PrinterState::Normal,
              event.seconds);
        printer.returnToBus(settings_.returnProductID);
        break;
    case EventKind::WritingStarts:
        enter(PrinterState::Writing, event.seconds);
        break;
    case EventKind::WritingEnds:
        enter(settings_.writeOutcome == WriteOutcome::Finished ? PrinterState::Finished
                                                               : PrinterState::Failed,
              event.seconds);
        break;
    case EventKind::FaultFires:
        fire(printer, faults_[event.fault], event.seconds);
        break;
    case EventKind::BusyEnds:
        faults_[event.fault].ended = true;
        break;
    }
    // Logged with the event's own time, not now, so the history keeps the real order.
    noteState(event.seconds);
}

void FirmwareUpdateProtocol::fire(PrinterContext& printer, ArmedFault& armed, double seconds) {
    armed.fired = true;
    armed.firedAt = seconds;
    std::string what;
    if (const auto* spell = std::get_if<BusyFault>(&armed.fault)) {
        // A busy fault changes nothing else here. busy() reads it from the fired flag.
        what = spell->forSeconds ? "busy for " + secondsText(*spell->forSeconds) + " s" : "busy for ever";
    } else if (std::holds_alternative<UnplugFault>(armed.fault)) {
        what = "unplugged";
        // Unplugging cancels any pending return, so no Return event follows.
        returnAt_.reset();
        enter(PrinterState::Unplugged, seconds);
        printer.leaveBus(std::nullopt, std::nullopt);
    } else if (const auto* bulk = std::get_if<BulkOutFault>(&armed.fault)) {
        what = "bulk-out " + std::string(simStatusName(bulk->status));
        // From now on every bulk-out fails with this status before any data is taken.
        bulkOutFailure_ = bulk->status;
    } else if (const auto* deviceId = std::get_if<DeviceIdFault>(&armed.fault)) {
        what = "device ID " + std::string(simStatusName(deviceId->status));
        printer.setDeviceIdFault(deviceId->status);
    } else if (const auto* status = std::get_if<StatusFault>(&armed.fault)) {
        what = "STA " + status->status;
        // statusToShow checks this before the state, so it shows even off the bus.
        forcedStatus_ = status->status;
    }
    firedFaults_.push_back({seconds, std::move(what)});
}

void FirmwareUpdateProtocol::enter(PrinterState state, double seconds) {
    state_ = state;
    stateSince_ = seconds;
    // try_emplace keeps the first entry time, which state triggers count from.
    firstEntered_.try_emplace(state, seconds);
    noteState(seconds);
}

void FirmwareUpdateProtocol::noteState(double seconds) {
    // Normal is logged as Busy while a busy fault holds, and a repeat of the shown state is not
    // logged.
    const PrinterState shown = state_ == PrinterState::Normal && busy() ? PrinterState::Busy : state_;
    if (states_.empty() || states_.back().state != shown) {
        states_.push_back({seconds, shown});
        // Busy exists only as a shown state, so its first time is recorded here for triggers on
        // it.
        firstEntered_.try_emplace(shown, seconds);
    }
}

bool FirmwareUpdateProtocol::busy() const {
    return std::any_of(faults_.begin(), faults_.end(), [](const ArmedFault& armed) {
        return armed.fired && !armed.ended && std::holds_alternative<BusyFault>(armed.fault);
    });
}

std::optional<std::string> FirmwareUpdateProtocol::statusToShow() const {
    if (forcedStatus_) {
        return *forcedStatus_;
    }
    switch (state_) {
    case PrinterState::Normal:
    case PrinterState::Busy:
        return busy() ? std::string(kBusyStatus) : normalStatus_;
    case PrinterState::Flush:
    case PrinterState::Writing:
        return std::string(kFlushStatus);
    case PrinterState::Finished:
    case PrinterState::Failed:
        return std::string(outcomeStatus(settings_.writeOutcome));
    case PrinterState::LeftBus:
    case PrinterState::Unplugged:
        break; // nobody can ask
    }
    // None leaves the device ID status as it was.
    return std::nullopt;
}

void FirmwareUpdateProtocol::showStatus(PrinterContext& printer) const {
    std::optional<std::string> status = statusToShow();
    if (status && printer.deviceId().status != *status) {
        printer.setStatus(std::move(*status));
    }
}

// --- Bulk pipes.

SimTransferResult FirmwareUpdateProtocol::bulkOut(PrinterContext& printer, std::uint8_t /*endpointAddress*/,
                                                  std::span<const std::uint8_t> data) {
    const std::lock_guard lock(mutex_);
    const double now = printer.now();
    // Due events are applied first, so a fault or return that fell due before this transfer
    // decides how it is taken.
    advance(printer, now);
    if (bulkOutFailure_) {
        return {*bulkOutFailure_, 0};
    }
    // This default stays for the off-bus states: no device, nothing taken.
    SimTransferResult result{SimStatus::NoDevice, 0};
    switch (state_) {
    case PrinterState::Normal:
    case PrinterState::Busy:
        result = takeMessage(printer, data, now);
        break;
    case PrinterState::Flush:
    case PrinterState::Writing:
    case PrinterState::Finished:
    case PrinterState::Failed:
        result = takeRomData(printer, data, now);
        break;
    case PrinterState::LeftBus:
    case PrinterState::Unplugged:
        break;
    }
    showStatus(printer);
    if (settings_.bytesPerSecond > 0.0 && result.length > 0) {
        // 4096 bytes at 1024 bytes per second hold the transfer for 4 s. A rate of 0 or below
        // holds nothing.
        printer.holdTransferFor(result.length / settings_.bytesPerSecond);
    }
    return result;
}

SimTransferResult FirmwareUpdateProtocol::bulkIn(PrinterContext& /*printer*/,
                                                 std::uint8_t /*endpointAddress*/,
                                                 std::span<std::uint8_t> /*buffer*/) {
    // Nothing is ever sent back: every read times out empty.
    return {SimStatus::Timeout, 0};
}

SimTransferResult FirmwareUpdateProtocol::takeMessage(PrinterContext& printer,
                                                      std::span<const std::uint8_t> data, double now) {
    // Every transfer in Normal state is taken whole, whether it is recognised, ignored or
    // unrecognised.
    const SimTransferResult taken{SimStatus::Ok, static_cast<std::uint32_t>(data.size())};
    const std::string_view name = same(data, settingsBlock_)     ? kSettingsBlockName
                                  : same(data, updateModeBlock_) ? kUpdateModeBlockName
                                  : same(data, xmlCommand_)      ? kXmlCommandName
                                                                 : std::string_view{};
    if (name.empty()) {
        // Anything but an exact message breaks the pairing: block1, then unknown data, then block2
        // leaves block2 ignored.
        takeUnrecognised(data, now);
        afterSettingsBlock_ = false;
        return taken;
    }
    ReceivedData command{.seconds = now,
                         .name = std::string(name),
                         .size = data.size(),
                         .transfers = 1,
                         .firstBytes = {},
                         .ignoredBecause = {}};
    const bool settingsBlock = name == kSettingsBlockName;
    const bool updateModeBlock = name == kUpdateModeBlockName;
    if (busy()) {
        command.ignoredBecause = "busy";
    } else if (updateModeBlock && !afterSettingsBlock_) {
        command.ignoredBecause = "block2 without block1 right before it";
    }
    // An accepted block1 only arms the pairing. An accepted block2 or XML command shifts the
    // printer, and the XML command needs no block1 first.
    const bool shifts = command.ignoredBecause.empty() && !settingsBlock;
    // Only an accepted block1 keeps the pairing, so two block1 in a row still pair with a
    // following block2.
    afterSettingsBlock_ = settingsBlock && command.ignoredBecause.empty();
    received_.push_back(std::move(command));
    if (shifts) {
        shift(printer, now);
    }
    return taken;
}

void FirmwareUpdateProtocol::takeUnrecognised(std::span<const std::uint8_t> data, double now) {
    // Consecutive unrecognised transfers merge into one entry, whose first bytes come from the
    // first transfer only.
    if (!received_.empty() && received_.back().name == ReceivedData::kUnrecognised) {
        received_.back().size += data.size();
        ++received_.back().transfers;
        return;
    }
    received_.push_back(
        {.seconds = now,
         .name = ReceivedData::kUnrecognised,
         .size = data.size(),
         .transfers = 1,
         .firstBytes = hexBytes(data.first(std::min(data.size(), ReceivedData::kFirstBytesKept)), true),
         .ignoredBecause = {}});
}

void FirmwareUpdateProtocol::shift(PrinterContext& printer, double now) {
    enter(PrinterState::LeftBus, now);
    // Any earlier return is dropped. With ShiftReturn::Never no new one is set and the printer
    // stays off the bus.
    returnAt_.reset();
    if (settings_.shiftReturn != ShiftReturn::Never) {
        returnAt_ = now + settings_.returnAfterSeconds;
    }
    printer.leaveBus(std::nullopt, std::nullopt);
}

std::optional<std::uint64_t> FirmwareUpdateProtocol::nextRomBoundary() const {
    std::optional<std::uint64_t> next;
    for (const ArmedFault& armed : faults_) {
        const std::optional<std::uint64_t> bytes = triggerOf(armed.fault).romBytes;
        // Finds the smallest unfired byte trigger still ahead of the count. Triggers already
        // reached are left to triggerTime.
        if (!armed.fired && bytes && *bytes > romBytes_ && (!next || *bytes < *next)) {
            next = bytes;
        }
    }
    return next;
}

SimTransferResult FirmwareUpdateProtocol::takeRomData(PrinterContext& printer,
                                                      std::span<const std::uint8_t> data, double now) {
    std::size_t taken = 0;
    while (taken < data.size()) {
        std::size_t count = data.size() - taken;
        if (const std::optional<std::uint64_t> boundary = nextRomBoundary()) {
            // Cuts at the next byte trigger so its fault fires exactly there: with a count of 900
            // and a trigger at 1000, a 300-byte transfer goes in as 100 then 200.
            count = static_cast<std::size_t>(std::min<std::uint64_t>(count, *boundary - romBytes_));
        }
        romDigest_.update(data.subspan(taken, count));
        romBytes_ += count;
        taken += count;
        lastRomAt_ = now;
        // Advancing after each piece lets a fault or the start of writing take effect
        // mid-transfer.
        advance(printer, now);
        const bool unplugged = state_ == PrinterState::Unplugged;
        // A fault on the last piece leaves nothing untaken, so the transfer still reports Ok with
        // its full count.
        if ((unplugged || bulkOutFailure_) && taken < data.size()) {
            // The rest of this transfer never reaches the printer.
            return {unplugged ? SimStatus::NoDevice : *bulkOutFailure_, static_cast<std::uint32_t>(taken)};
        }
    }
    return {SimStatus::Ok, static_cast<std::uint32_t>(taken)};
}

} // namespace tov

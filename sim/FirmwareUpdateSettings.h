#pragma once

#include "sim/PrinterState.h"
#include "sim/SimTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tov {

// When a fault sets in: a number of seconds of the printer's clock after the printer first
// entered a state (Normal: when the protocol was set on the printer), or once a number of bytes
// of ROM data has been taken. A time trigger whose state is never reached never fires.
struct FaultTrigger {
    PrinterState state = PrinterState::Normal;
    double seconds = 0.0;
    std::optional<std::uint64_t> romBytes;

    [[nodiscard]] static FaultTrigger after(PrinterState state, double seconds) {
        return {state, seconds, {}};
    }
    [[nodiscard]] static FaultTrigger afterRomBytes(std::uint64_t bytes) {
        return {PrinterState::Normal, 0.0, bytes};
    }
};

// Busy (STA "30") while in normal mode, for a while or for ever (no duration); a shift
// command sent meanwhile is ignored.
struct BusyFault {
    FaultTrigger from;
    std::optional<double> forSeconds;
};
// Pulled out: leaves the bus for good. Triggered by ROM bytes, it takes exactly that many.
struct UnplugFault {
    FaultTrigger at;
};
// Every bulk-out transfer answers this status at once with nothing taken. Triggered by ROM
// bytes, the printer takes exactly that many first.
struct BulkOutFault {
    FaultTrigger from;
    SimStatus status = SimStatus::Stall;
};
// GET_DEVICE_ID answers this status.
struct DeviceIdFault {
    FaultTrigger from;
    SimStatus status = SimStatus::Timeout;
};
// The STA field shows this text whatever the printer's state ("90", "A0", "C0" ...).
struct StatusFault {
    FaultTrigger from;
    std::string status;
};

using ProtocolFault = std::variant<BusyFault, UnplugFault, BulkOutFault, DeviceIdFault, StatusFault>;

// How the printer comes back after the shift command.
enum class ShiftReturn : std::uint8_t {
    FlushMode,  // in flush mode (STA "80")
    NormalMode, // in normal mode again (its usual STA): it never reaches flush mode
    Never,      // it never comes back
};

// How writing the ROM data to flash ends.
enum class WriteOutcome : std::uint8_t {
    Finished, // STA "C0": ROM mode 7
    Failed5,  // STA "90": ROM mode 5
    Failed6,  // STA "A0": ROM mode 6
};

// What a printer of ours does during a firmware update; times are seconds of its clock.
struct FirmwareUpdateSettings {
    bool startInFlushMode = false;
    ShiftReturn shiftReturn = ShiftReturn::FlushMode;
    double returnAfterSeconds = 10.0;
    // Product ID it comes back under; the same when absent.
    std::optional<std::uint16_t> returnProductID;
    // ROM data bytes it waits for before it starts writing; without a number it takes data for
    // ever and never writes. Normally the ROM data size of the file the host will send.
    std::optional<std::uint64_t> expectedRomBytes;
    double writeSeconds = 30.0;
    WriteOutcome writeOutcome = WriteOutcome::Finished;
    // Pace of the bulk-out pipe in bytes per second of the printer's clock; 0: no pacing.
    double bytesPerSecond = 0.0;
    std::vector<ProtocolFault> faults;
};

} // namespace tov

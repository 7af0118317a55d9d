#pragma once

#include "sim/PrinterState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tov {

// Data that reached the printer in normal mode: one recognised command, or a run of
// consecutive transfers that were not a command (merged, so that junk keeps memory bounded).
struct ReceivedData {
    static constexpr const char* kUnrecognised = "unrecognised";
    static constexpr std::size_t kFirstBytesKept = 16;

    double seconds = 0.0;   // when its first transfer arrived
    std::string name;       // "block1", "block2", "xml", or kUnrecognised
    std::uint64_t size = 0; // bytes
    std::uint64_t transfers = 1;
    std::string firstBytes;     // unrecognised data: its first bytes in hex, space-separated
    std::string ignoredBecause; // a recognised command that had no effect: why ("busy", ...)
};

struct StateChange {
    double seconds = 0.0;
    PrinterState state = PrinterState::Normal;
};

struct FiredFault {
    double seconds = 0.0;
    std::string what; // "busy for 12 s", "unplugged", "bulk-out stall", "device ID timeout", "STA 90"
};

// What a printer received and went through during an update, up to the last time it was asked
// anything.
struct FirmwareUpdateRecord {
    std::vector<ReceivedData> received;
    std::uint64_t romBytes = 0;      // ROM data taken in flush mode
    std::string romDigest;           // SHA-256 of those bytes, lower-case hex
    std::vector<StateChange> states; // the first entry is the state it started in
    std::vector<FiredFault> faults;

    // Names of the recognised commands, in order ("block1", "block2", "xml").
    [[nodiscard]] std::vector<std::string> commandNames() const;
    [[nodiscard]] PrinterState state() const;
};

} // namespace tov

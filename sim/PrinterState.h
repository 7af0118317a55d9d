#pragma once

#include "sim/NameTable.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tov {

// Where a printer stands in a firmware update, as the printer itself sees it.
enum class PrinterState : std::uint8_t {
    Normal,    // normal mode, ready (its usual STA, normally "10")
    Busy,      // normal mode, busy (STA "30")
    LeftBus,   // left the bus after the shift command
    Flush,     // flush mode, taking ROM data (STA "80")
    Writing,   // all ROM data taken, writing it to flash (STA "80")
    Finished,  // writing finished (STA "C0")
    Failed,    // writing failed (STA "90" or "A0")
    Unplugged, // pulled out for good
};

// The names of the states in transcripts and scenario files.
inline constexpr NameTable<PrinterState, 8> kPrinterStateNames{{
    {PrinterState::Normal, "normal"},
    {PrinterState::Busy, "busy"},
    {PrinterState::LeftBus, "left-bus"},
    {PrinterState::Flush, "flush"},
    {PrinterState::Writing, "writing"},
    {PrinterState::Finished, "finished"},
    {PrinterState::Failed, "failed"},
    {PrinterState::Unplugged, "unplugged"},
}};

[[nodiscard]] std::string_view printerStateName(PrinterState state);
[[nodiscard]] std::optional<PrinterState> printerStateNamed(std::string_view name);

} // namespace tov

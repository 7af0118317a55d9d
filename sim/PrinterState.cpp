#include "sim/PrinterState.h"

#include "sim/NameTable.h"

namespace tov {

namespace {

constexpr NameTable<PrinterState, 8> kNames{{
    {PrinterState::Normal, "normal"},
    {PrinterState::Busy, "busy"},
    {PrinterState::LeftBus, "left-bus"},
    {PrinterState::Flush, "flush"},
    {PrinterState::Writing, "writing"},
    {PrinterState::Finished, "finished"},
    {PrinterState::Failed, "failed"},
    {PrinterState::Unplugged, "unplugged"},
}};

} // namespace

std::string_view printerStateName(PrinterState state) {
    return nameIn(kNames, state);
}

std::optional<PrinterState> printerStateNamed(std::string_view name) {
    return valueIn(kNames, name);
}

} // namespace tov

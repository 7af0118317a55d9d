/*
 * Converts printer states to and from their transcript names, both directions through the one
 * kPrinterStateNames table.
 */
#include "sim/PrinterState.h"

namespace tov {

std::string_view printerStateName(PrinterState state) {
    return nameIn(kPrinterStateNames, state);
}

std::optional<PrinterState> printerStateNamed(std::string_view name) {
    return valueIn(kPrinterStateNames, name);
}

} // namespace tov

#pragma once

#include "GadgetPrinter.h"
#include "sim/FirmwareUpdateRecord.h"

#include <ostream>
#include <string>

namespace tov::gadget {

// What the printer went through, one "key: value" line each, for transcripts and the harness:
// the product IDs it appeared under, the data it received, the ROM data count and digest, and
// its states and faults with their times.
void writeGadgetReport(std::ostream& out, const std::string& name, const GadgetPrinter& gadget,
                       const FirmwareUpdateRecord& record);

} // namespace tov::gadget

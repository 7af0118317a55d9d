#pragma once

#include "GadgetPrinter.h"
#include "sim/FirmwareUpdateRecord.h"
#include "sim/scenario/RomDataDigest.h"

#include <optional>
#include <ostream>
#include <string>

namespace tov::gadget {

// What the printer went through, one "key: value" line each, for transcripts and the harness:
// the product IDs it appeared under, the data it received, the ROM data count and digest, its
// states and faults with their times, and, given the ROM data that the host meant to send,
// whether exactly that arrived ("rom-data: whole").
void writeGadgetReport(std::ostream& out, const std::string& name, const GadgetPrinter& gadget,
                       const FirmwareUpdateRecord& record, const std::optional<RomDataDigest>& expected);

} // namespace tov::gadget

/*
 * Derives two views of a recorded update: the names of the recognised commands in order, and the
 * printer's latest state.
 */
#include "sim/FirmwareUpdateRecord.h"

namespace tov {

std::vector<std::string> FirmwareUpdateRecord::commandNames() const {
    std::vector<std::string> names;
    for (const ReceivedData& data : received) {
        if (data.name != ReceivedData::kUnrecognised) {
            names.push_back(data.name);
        }
    }
    return names;
}

PrinterState FirmwareUpdateRecord::state() const {
    // With no state change recorded yet, the state reads as Normal.
    return states.empty() ? PrinterState::Normal : states.back().state;
}

} // namespace tov

/*
 * Writes what a GadgetPrinter and its firmware update record went through as "key: value" lines:
 * the printer's name, each product ID it appeared under as four hex digits, the bytes from the
 * host, the received data, the ROM byte count and digest, then the states and faults with their
 * times to one decimal. Each list starts with a single space and joins its items with ", ", so an
 * empty list leaves its key alone on the line.
 */
#include "GadgetReport.h"

#include "text/Hex.h"

#include <cstdio>

namespace tov::gadget {

namespace {

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string received(const ReceivedData& data) {
    std::string text = data.name;
    // Only data under the unrecognised name gets its size, transfer count and first bytes; any
    // other item adds a reason only when it was ignored.
    if (data.name == ReceivedData::kUnrecognised) {
        text += " (" + std::to_string(data.size) + " bytes in " + std::to_string(data.transfers) +
                " transfers, first " + data.firstBytes + ")";
    } else if (!data.ignoredBecause.empty()) {
        text += " (ignored: " + data.ignoredBecause + ")";
    }
    return text;
}

} // namespace

void writeGadgetReport(std::ostream& out, const std::string& name, const GadgetPrinter& gadget,
                       const FirmwareUpdateRecord& record) {
    out << "printer: " << name << '\n' << "attached-under:";
    for (const std::uint16_t productID : gadget.attachedProductIDs()) {
        out << " 0x" << hexDigits(productID, 4);
    }
    out << "\nbytes-from-host: " << gadget.bytesReceived() << "\nreceived:";
    for (std::size_t i = 0; i < record.received.size(); ++i) {
        out << (i == 0 ? " " : ", ") << received(record.received[i]);
    }
    out << "\nrom-bytes: " << record.romBytes << "\nrom-sha256: " << record.romDigest << "\nstates:";
    for (std::size_t i = 0; i < record.states.size(); ++i) {
        out << (i == 0 ? " " : ", ") << printerStateName(record.states[i].state) << ' '
            << seconds(record.states[i].seconds);
    }
    out << "\nfaults:";
    for (std::size_t i = 0; i < record.faults.size(); ++i) {
        out << (i == 0 ? " " : ", ") << record.faults[i].what << ' ' << seconds(record.faults[i].seconds);
    }
    out << '\n';
    out.flush();
}

} // namespace tov::gadget

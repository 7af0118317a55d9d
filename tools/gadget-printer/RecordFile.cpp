/*
 * Writes a firmware update record as a single-line JSON object built by hand, with strings escaped
 * and times fixed to three decimals. Files are replaced whole: the text goes to a sibling ".new"
 * file, which is then renamed over the target.
 */
#include "RecordFile.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace tov::gadget {

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string number(double value) {
    char text[32];
    // Three decimals, rounded, e.g. 1.23456 becomes "1.235".
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Joins each item's text with ", " inside brackets; an empty vector gives "[]".
template <class Item, class Write> std::string list(const std::vector<Item>& items, Write write) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += (i == 0 ? "" : ", ") + write(items[i]);
    }
    return out + "]";
}

} // namespace

std::string recordJson(const FirmwareUpdateRecord& record, std::uint16_t productID) {
    const std::string received = list(record.received, [](const ReceivedData& data) {
        return "{\"seconds\": " + number(data.seconds) + ", \"name\": " + quoted(data.name) +
               ", \"size\": " + std::to_string(data.size) +
               ", \"transfers\": " + std::to_string(data.transfers) +
               ", \"firstBytes\": " + quoted(data.firstBytes) +
               ", \"ignoredBecause\": " + quoted(data.ignoredBecause) + "}";
    });
    const std::string states = list(record.states, [](const StateChange& change) {
        return "{\"seconds\": " + number(change.seconds) +
               ", \"state\": " + quoted(std::string(printerStateName(change.state))) + "}";
    });
    const std::string faults = list(record.faults, [](const FiredFault& fault) {
        return "{\"seconds\": " + number(fault.seconds) + ", \"what\": " + quoted(fault.what) + "}";
    });
    // The trailing newline ends the object, so the file holds one line.
    return "{\"productID\": " + std::to_string(productID) + ", \"received\": " + received +
           ", \"romBytes\": " + std::to_string(record.romBytes) +
           ", \"romDigest\": " + quoted(record.romDigest) + ", \"states\": " + states +
           ", \"faults\": " + faults + "}\n";
}

bool replaceFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::path temporary = path;
    temporary += ".new";
    {
        // The inner scope closes the stream before the rename. A file that failed to open has
        // failbit set, so the flush check also catches that.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file.flush()) {
            return false;
        }
    }
    std::error_code failed;
    // The error_code overload reports failure instead of throwing. On failure the ".new" file
    // stays behind and the target is untouched.
    std::filesystem::rename(temporary, path, failed);
    return !failed;
}

} // namespace tov::gadget

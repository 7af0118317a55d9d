/*
 * Reads the JSON record that a printer played outside the driver leaves behind, into a
 * PlayedPrinterRecord the report code treats like the record of a printer on the virtual bus. The
 * file is read whole and parsed, then walked by small readers, one per entry kind. Each reader
 * reads all of its keys through required() and ends with finish(), which rejects any other key.
 * Opening, parsing and reading failures all come back as an empty result, with the path in the
 * message.
 */
#include "tools/wizard-driver/PrinterRecordFile.h"

#include "sim/scenario/JsonFieldReader.h"

#include <fstream>
#include <limits>
#include <sstream>

namespace tov::driver {

namespace {

// Counts and sizes have no upper bound but the type's own.
constexpr std::uint64_t kMany = std::numeric_limits<std::uint64_t>::max();

ReceivedData readReceived(const Json& value) {
    JsonObjectReader object(value, "a received entry");
    ReceivedData data;
    // All six keys of a received entry are read before finish(), so a record lacking or adding one
    // fails.
    data.seconds = readSeconds(object.required("seconds"), "\"seconds\"");
    data.name = readText(object.required("name"), "\"name\"");
    data.size = readUnsigned(object.required("size"), kMany, "\"size\"");
    data.transfers = readUnsigned(object.required("transfers"), kMany, "\"transfers\"");
    data.firstBytes = readText(object.required("firstBytes"), "\"firstBytes\"");
    data.ignoredBecause = readText(object.required("ignoredBecause"), "\"ignoredBecause\"");
    object.finish();
    return data;
}

StateChange readState(const Json& value) {
    JsonObjectReader object(value, "a state entry");
    StateChange change;
    change.seconds = readSeconds(object.required("seconds"), "\"seconds\"");
    const Json& state = object.required("state");
    // A state name the printer states do not know fails at the state value itself.
    const std::optional<PrinterState> named = printerStateNamed(readText(state, "\"state\""));
    if (!named) {
        failAt(state, "no such printer state");
    }
    change.state = *named;
    object.finish();
    return change;
}

FiredFault readFault(const Json& value) {
    JsonObjectReader object(value, "a fault entry");
    FiredFault fault;
    fault.seconds = readSeconds(object.required("seconds"), "\"seconds\"");
    fault.what = readText(object.required("what"), "\"what\"");
    object.finish();
    return fault;
}

PlayedPrinterRecord readPlayed(const Json& document) {
    JsonObjectReader object(document, "the printer record");
    PlayedPrinterRecord played;
    // Bounded by 0xFFFF, so the cast to 16 bits keeps the value.
    played.productID =
        static_cast<std::uint16_t>(readUnsigned(object.required("productID"), 0xFFFF, "\"productID\""));
    FirmwareUpdateRecord& record = played.record;
    // The lists fill the record in file order, and that order carries into the report's received
    // list.
    for (const Json& item : readList(object.required("received"), "\"received\"")) {
        record.received.push_back(readReceived(item));
    }
    record.romBytes = readUnsigned(object.required("romBytes"), kMany, "\"romBytes\"");
    record.romDigest = readText(object.required("romDigest"), "\"romDigest\"");
    for (const Json& item : readList(object.required("states"), "\"states\"")) {
        record.states.push_back(readState(item));
    }
    for (const Json& item : readList(object.required("faults"), "\"faults\"")) {
        record.faults.push_back(readFault(item));
    }
    object.finish();
    return played;
}

} // namespace

std::optional<PlayedPrinterRecord> readPrinterRecordFile(const std::filesystem::path& path,
                                                         std::string& error) {
    // Binary mode keeps the bytes unchanged for the JSON parser.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path.string();
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    const JsonParseResult parsed = JsonDocument::parse(text.str());
    if (!parsed.document) {
        error = path.string() + ": " + parsed.error.message;
        return std::nullopt;
    }
    try {
        return readPlayed(parsed.document->root());
    } catch (const JsonReadError& failure) {
        // Read errors here keep only the path and message, not a position in the text.
        error = path.string() + ": " + failure.message;
        return std::nullopt;
    }
}

} // namespace tov::driver

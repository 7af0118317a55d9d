/*
 * Reads a scenario into a ScenarioPlan: the text is parsed, then the root object's data section
 * and printers list are checked value by value. Each reader wraps one object in a
 * JsonObjectReader, takes its required and optional keys, and calls finish last. A refused value
 * goes to failAt, which does not return; readScenario catches the JsonReadError and turns it into
 * a message with the position of that value. The data section is read first because a printer may
 * name one of its files and take that file's size as the ROM byte count to expect.
 */
#include "sim/scenario/ScenarioReader.h"

#include "sim/scenario/JsonFieldReader.h"
#include "text/Hex.h"

#include <array>
#include <cerrno>
#include <fstream>
#include <limits>
#include <set>
#include <system_error>

namespace tov {

namespace {

// The upper bounds given to readUnsigned for 8-, 16- and 32-bit fields.
constexpr std::uint64_t kMaxUInt8 = 0xFF;
constexpr std::uint64_t kMaxUInt16 = 0xFFFF;
constexpr std::uint64_t kMaxUInt32 = 0xFFFF'FFFF;

constexpr NameTable<EndpointType, 4> kEndpointTypes{{
    {EndpointType::Bulk, "bulk"},
    {EndpointType::Interrupt, "interrupt"},
    {EndpointType::Isochronous, "isochronous"},
    {EndpointType::Control, "control"},
}};
// "startIn" sets the startInFlushMode flag: "flush" gives true and "normal" gives false.
constexpr NameTable<bool, 2> kStartModes{{{false, "normal"}, {true, "flush"}}};
constexpr NameTable<ShiftReturn, 3> kShiftReturns{{
    {ShiftReturn::FlushMode, "flush"},
    {ShiftReturn::NormalMode, "normal"},
    {ShiftReturn::Never, "never"},
}};
constexpr NameTable<WriteOutcome, 3> kWriteOutcomes{{
    {WriteOutcome::Finished, "finished"},
    {WriteOutcome::Failed5, "failed-5"},
    {WriteOutcome::Failed6, "failed-6"},
}};
// The statuses that a bulk-out or device-id fault may fail with.
constexpr NameTable<SimStatus, 3> kFailureStatuses{{
    {SimStatus::Stall, "stall"},
    {SimStatus::Timeout, "timeout"},
    {SimStatus::Error, "error"},
}};
// The printer states that the "after" key of a "when" trigger may name.
constexpr NameTable<PrinterState, 7> kTriggerStates{{
    {PrinterState::Normal, "normal"},
    {PrinterState::Busy, "busy"},
    {PrinterState::LeftBus, "left-bus"},
    {PrinterState::Flush, "flush"},
    {PrinterState::Writing, "writing"},
    {PrinterState::Finished, "finished"},
    {PrinterState::Failed, "failed"},
}};

// The kinds a fault entry names in "kind"; readFault builds a different fault type for each one.
enum class FaultKind : std::uint8_t { Busy, Unplug, BulkOut, DeviceId, Status };
constexpr NameTable<FaultKind, 5> kFaultKinds{{
    {FaultKind::Busy, "busy"},
    {FaultKind::Unplug, "unplug"},
    {FaultKind::BulkOut, "bulk-out"},
    {FaultKind::DeviceId, "device-id"},
    {FaultKind::Status, "status"},
}};

// Written in place of a number to mean without end, both for "for" of a busy fault and for
// "heldByOtherClient".
constexpr const char* kForever = "forever";

// Puts a key in double quotes for messages, so productID becomes "productID".
std::string quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

template <class T> T readNumber(const Json& value, std::uint64_t max, std::string_view key) {
    // readUnsigned has already held the value to max, so the cast keeps it whole wherever max fits
    // T, as kMaxUInt16 fits std::uint16_t.
    return static_cast<T>(readUnsigned(value, max, quoted(key)));
}

// Reads the named key when it is there.
template <class Read> void ifPresent(JsonObjectReader& object, std::string_view key, Read read) {
    // A key that is absent leaves the field at the default its plan already holds.
    if (const Json* value = object.optional(key)) {
        read(*value);
    }
}

bool isForever(const Json& value) {
    // Only the exact string "forever" counts. Any other text goes on to the number reader, which
    // refuses it.
    return value.is_string() && value.get_ref<const std::string&>() == kForever;
}

// --- The data section.

void checkFileName(const Json& value, const std::string& name, const std::vector<RomFilePlan>& before) {
    const std::filesystem::path path(name);
    // The name must be non-empty and relative, and it must end in a file name. For example,
    // "roms/a.bin" passes, while "/a.bin" and "roms/" fail.
    bool inside = !name.empty() && path.is_relative() && path.has_filename();
    for (const std::filesystem::path& part : path) {
        // No part may be "." or "..", so "../a.bin" and "roms/./a.bin" are refused as well.
        inside = inside && part != ".." && part != ".";
    }
    if (!inside) {
        failAt(value, "\"name\" must be a relative path inside the data folder, without \".\" or \"..\"");
    }
    // Names are compared as written against every file read before this one. A repeat is reported
    // at the later name.
    for (const RomFilePlan& file : before) {
        if (file.name == name) {
            failAt(value, "a data file named \"" + name + "\" is listed twice");
        }
    }
}

RomFilePlan readRomFile(const Json& value, std::size_t number, const std::vector<RomFilePlan>& before) {
    // number is 1-based and only names the file in messages.
    JsonObjectReader file(value, "data file " + std::to_string(number));
    RomFilePlan plan;
    // The name's own JSON value is kept so that a bad or repeated name is reported where it
    // stands.
    const Json& name = file.required("name");
    plan.name = readText(name, quoted("name"));
    checkFileName(name, plan.name, before);
    plan.header.version = readText(file.required("version"), quoted("version"));
    plan.header.productID = readNumber<std::uint32_t>(file.required("productID"), kMaxUInt16, "productID");
    // Without "printerNames" the header holds one default printer name. A given list replaces it
    // whole, so an empty list leaves no names.
    plan.header.printerNames = {"IJ-100"};
    ifPresent(file, "printerNames", [&](const Json& names) {
        plan.header.printerNames.clear();
        for (const Json& printerName : readList(names, quoted("printerNames"))) {
            plan.header.printerNames.push_back(readText(printerName, "a printer name"));
        }
    });
    ifPresent(file, "flushTime", [&](const Json& seconds) {
        plan.header.flushTime = readNumber<std::uint32_t>(seconds, kMaxUInt32, "flushTime");
    });
    ifPresent(file, "pd", [&](const Json& flag) { plan.header.isPD = readFlag(flag, quoted("pd")); });
    ifPresent(file, "magic", [&](const Json& magic) {
        plan.header.magicNumber = readNumber<std::uint32_t>(magic, kMaxUInt32, "magic");
    });
    const Json& size = file.required("size");
    plan.size = readUnsigned(size, kMaxUInt32, quoted("size"));
    // The size is read up to 32 bits, and zero is refused at the size value.
    if (plan.size == 0) {
        failAt(size, "\"size\" must be 1 or more");
    }
    ifPresent(file, "seed", [&](const Json& seed) {
        plan.seed = readUnsigned(seed, std::numeric_limits<std::uint64_t>::max(), quoted("seed"));
    });
    ifPresent(file, "cutBytes", [&](const Json& cut) {
        // The bound is the size read just above, so the size must come first. For example, a size
        // of 100 allows a cutBytes from 0 to 100.
        plan.cutBytes = readUnsigned(cut, plan.size, quoted("cutBytes") + " (at most the size)");
    });
    // The header texts are checked together once all fields are set, and a problem is placed at
    // the data file object rather than at one field.
    if (const std::optional<std::string> problem = problemWithRomHeaderTexts(plan.header)) {
        failAt(value, "data file " + std::to_string(number) + ": " + *problem);
    }
    file.finish();
    return plan;
}

std::vector<RomFilePlan> readData(const Json& section) {
    JsonObjectReader data(section, "the data section");
    std::vector<RomFilePlan> files;
    ifPresent(data, "files", [&](const Json& list) {
        for (const Json& file : readList(list, quoted("files"))) {
            // files.size() + 1 is the 1-based number of the entry being read. Passing the list so
            // far lets readRomFile refuse a name that is already used.
            files.push_back(readRomFile(file, files.size() + 1, files));
        }
    });
    data.finish();
    return files;
}

// --- Descriptors.

EndpointDescription readEndpoint(const Json& value, const std::string& where) {
    JsonObjectReader endpoint(value, "an endpoint of " + where);
    EndpointDescription plan;
    // Only the address is required; type, maxPacketSize and interval keep the EndpointDescription
    // defaults when left out.
    plan.address = readNumber<std::uint8_t>(endpoint.required("address"), kMaxUInt8, "address");
    ifPresent(endpoint, "type",
              [&](const Json& type) { plan.type = readName(type, kEndpointTypes, quoted("type")); });
    ifPresent(endpoint, "maxPacketSize", [&](const Json& size) {
        plan.maxPacketSize = readNumber<std::uint16_t>(size, kMaxUInt16, "maxPacketSize");
    });
    ifPresent(endpoint, "interval", [&](const Json& interval) {
        plan.interval = readNumber<std::uint8_t>(interval, kMaxUInt8, "interval");
    });
    endpoint.finish();
    return plan;
}

AlternateSettingDescription readSetting(const Json& value, std::size_t index, const std::string& where) {
    JsonObjectReader setting(value, "alternate setting " + std::to_string(index + 1) + " of " + where);
    AlternateSettingDescription plan;
    // A setting without "alternateSetting" takes its 0-based place in the list as its number.
    plan.alternateSetting = static_cast<std::uint8_t>(index);
    ifPresent(setting, "alternateSetting", [&](const Json& number) {
        plan.alternateSetting = readNumber<std::uint8_t>(number, kMaxUInt8, "alternateSetting");
    });
    ifPresent(setting, "class", [&](const Json& v) {
        plan.interfaceClass = readNumber<std::uint8_t>(v, kMaxUInt8, "class");
    });
    ifPresent(setting, "subClass", [&](const Json& v) {
        plan.interfaceSubClass = readNumber<std::uint8_t>(v, kMaxUInt8, "subClass");
    });
    ifPresent(setting, "protocol", [&](const Json& v) {
        plan.interfaceProtocol = readNumber<std::uint8_t>(v, kMaxUInt8, "protocol");
    });
    ifPresent(setting, "statedEndpointCount", [&](const Json& v) {
        plan.statedEndpointCount = readNumber<std::uint8_t>(v, kMaxUInt8, "statedEndpointCount");
    });
    ifPresent(setting, "endpoints", [&](const Json& list) {
        // Addresses only need to be unique within one alternate setting; another setting may reuse
        // them.
        std::set<std::uint8_t> addresses;
        for (const Json& endpoint : readList(list, quoted("endpoints"))) {
            plan.endpoints.push_back(readEndpoint(endpoint, where));
            // The duplicate is found after the endpoint is added, and it is reported at the later
            // endpoint.
            if (!addresses.insert(plan.endpoints.back().address).second) {
                failAt(endpoint, "two endpoints of one alternate setting have the same address");
            }
        }
    });
    setting.finish();
    return plan;
}

InterfaceDescription readInterface(const Json& value, const std::string& where) {
    JsonObjectReader interface(value, "an interface of " + where);
    InterfaceDescription plan;
    plan.number = readNumber<std::uint8_t>(interface.required("number"), kMaxUInt8, "number");
    // Messages about the settings name the interface by the number just read.
    const std::string name = "interface " + std::to_string(plan.number) + " of " + where;
    ifPresent(interface, "kernelDriver", [&](const Json& flag) {
        plan.kernelDriverBound = readFlag(flag, quoted("kernelDriver"));
    });
    const Json& settings = interface.required("alternateSettings");
    for (const Json& setting : readList(settings, quoted("alternateSettings"))) {
        plan.alternateSettings.push_back(readSetting(setting, plan.alternateSettings.size(), name));
        // The new setting is a duplicate when looking up its number gives some other entry than
        // the one just added.
        if (plan.findAlternateSetting(plan.alternateSettings.back().alternateSetting) !=
            &plan.alternateSettings.back()) {
            failAt(setting, "two alternate settings of " + name + " have the same number");
        }
    }
    // The check comes after the loop, so an empty list is reported at the list itself.
    if (plan.alternateSettings.empty()) {
        failAt(settings, quoted("alternateSettings") + " needs at least one alternate setting");
    }
    interface.finish();
    return plan;
}

void readUsb(const Json& value, const std::string& where, PrinterDescription& description) {
    JsonObjectReader usb(value, "\"usb\" of " + where);
    ifPresent(usb, "manufacturer", [&](const Json& v) {
        description.device.manufacturer = readText(v, quoted("manufacturer"));
    });
    ifPresent(usb, "product",
              [&](const Json& v) { description.device.product = readText(v, quoted("product")); });
    ifPresent(usb, "serialNumber", [&](const Json& v) {
        description.device.serialNumber = readText(v, quoted("serialNumber"));
    });
    ifPresent(usb, "interfaces", [&](const Json& list) {
        std::vector<InterfaceDescription>& interfaces = description.configuration.interfaces;
        // A given "interfaces" list replaces the standard printer's interfaces entirely; left out,
        // they stay as they are.
        interfaces.clear();
        for (const Json& interface : readList(list, quoted("interfaces"))) {
            interfaces.push_back(readInterface(interface, where));
            // The interface number is checked the same way as an alternate setting number: a
            // lookup that gives an earlier entry means the number was already used.
            if (description.configuration.findInterface(interfaces.back().number) != &interfaces.back()) {
                failAt(interface, "two interfaces of " + where + " have the same number");
            }
        }
    });
    usb.finish();
}

// Fields given replace the standard printer's; null leaves a field out.
void readDeviceId(const Json& value, const std::string& where, DeviceIdFields& fields) {
    JsonObjectReader deviceId(value, "\"deviceId\" of " + where);
    // Pairs each Device ID key with the field it sets. The pointers aim into fields, which
    // outlives the loop.
    const std::pair<const char*, std::optional<std::string>*> keys[] = {
        {"MFG", &fields.manufacturer}, {"CMD", &fields.commandSet},  {"MDL", &fields.model},
        {"CLS", &fields.printerClass}, {"DES", &fields.description}, {"VER", &fields.version},
        {"STA", &fields.status},
    };
    for (const auto& [key, field] : keys) {
        ifPresent(deviceId, key, [&, key = key, field = field](const Json& text) {
            *field = text.is_null()
                         ? std::nullopt
                         : std::optional(readText(text, quoted(key) + " (or null)"));
        });
    }
    deviceId.finish();
}

// --- The update protocol.

FaultTrigger readTrigger(const Json& value) {
    JsonObjectReader when(value, quoted("when"));
    // The two forms of trigger are compared before either is read, so a mix of them is refused at
    // the "when" object itself.
    if (value.contains("romBytes") && (value.contains("after") || value.contains("seconds"))) {
        failAt(value, "\"when\" takes either \"romBytes\" or \"after\" with \"seconds\", not both");
    }
    // A "when" that has neither form keeps the default FaultTrigger.
    FaultTrigger trigger;
    // "romBytes" replaces the whole trigger. The check above ensures that "after" and "seconds"
    // are never also given for it to overwrite.
    ifPresent(when, "romBytes", [&](const Json& bytes) {
        trigger = FaultTrigger::afterRomBytes(
            readUnsigned(bytes, std::numeric_limits<std::uint64_t>::max(), quoted("romBytes")));
    });
    ifPresent(when, "after", [&](const Json& state) {
        trigger.state = readName(state, kTriggerStates, quoted("after"));
    });
    ifPresent(when, "seconds",
              [&](const Json& seconds) { trigger.seconds = readSeconds(seconds, quoted("seconds")); });
    when.finish();
    return trigger;
}

ProtocolFault readFault(const Json& value, const std::string& what) {
    JsonObjectReader fault(value, what);
    // The kind is required and read first, because the keys that may follow depend on it.
    const FaultKind kind = readName(fault.required("kind"), kFaultKinds, quoted("kind"));
    FaultTrigger trigger;
    // A fault without "when" keeps the default trigger.
    ifPresent(fault, "when", [&](const Json& when) { trigger = readTrigger(when); });
    ProtocolFault result;
    switch (kind) {
    case FaultKind::Busy: {
        // A forSeconds of none means busy without end. Both "forever" and a missing "for" give
        // that.
        BusyFault busy{trigger, std::nullopt};
        ifPresent(fault, "for", [&](const Json& seconds) {
            if (!isForever(seconds)) {
                busy.forSeconds = readSeconds(seconds, "\"for\" (or \"forever\")");
            }
        });
        result = busy;
        break;
    }
    case FaultKind::Unplug:
        result = UnplugFault{trigger};
        break;
    case FaultKind::BulkOut: {
        // A bulk-out fault fails with stall unless "status" names another status.
        BulkOutFault bulk{trigger, SimStatus::Stall};
        ifPresent(fault, "status", [&](const Json& status) {
            bulk.status = readName(status, kFailureStatuses, quoted("status"));
        });
        result = bulk;
        break;
    }
    case FaultKind::DeviceId: {
        // A device-id fault fails with timeout unless "status" names another status.
        DeviceIdFault deviceId{trigger, SimStatus::Timeout};
        ifPresent(fault, "status", [&](const Json& status) {
            deviceId.status = readName(status, kFailureStatuses, quoted("status"));
        });
        result = deviceId;
        break;
    }
    case FaultKind::Status:
        // A status fault has no default text: "sta" is required.
        result = StatusFault{trigger, readText(fault.required("sta"), quoted("sta"))};
        break;
    }
    // finish comes after the keys for the chosen kind have been read.
    fault.finish();
    return result;
}

std::optional<std::uint64_t> sizeOfFile(const Json& value, const std::vector<RomFilePlan>& files) {
    // Gives the planned size of the first data file with this exact name. When it returns, the
    // optional always holds a value.
    const std::string name = readText(value, quoted("romDataOf"));
    for (const RomFilePlan& file : files) {
        if (file.name == name) {
            return file.size;
        }
    }
    // failAt does not return, so no value is needed after it.
    failAt(value, "\"romDataOf\" names no file of the data section: \"" + name + "\"");
}

void readShift(const Json& value, const std::string& where, FirmwareUpdateSettings& settings) {
    JsonObjectReader shift(value, "\"shift\" of " + where);
    ifPresent(shift, "returnAfter", [&](const Json& seconds) {
        settings.returnAfterSeconds = readSeconds(seconds, quoted("returnAfter"));
    });
    ifPresent(shift, "returnAs", [&](const Json& productID) {
        settings.returnProductID = readNumber<std::uint16_t>(productID, kMaxUInt16, "returnAs");
    });
    ifPresent(shift, "returnIn", [&](const Json& mode) {
        settings.shiftReturn = readName(mode, kShiftReturns, quoted("returnIn"));
    });
    shift.finish();
}

// Without a size or a file named, a printer expects the only file of the data section.
FirmwareUpdateSettings readUpdate(const Json* section, const std::string& where,
                                  const std::vector<RomFilePlan>& files) {
    FirmwareUpdateSettings settings;
    // With exactly one data file, its size is the expected ROM byte count by default. With no data
    // file or several, nothing is set here.
    if (files.size() == 1) {
        settings.expectedRomBytes = files.front().size;
    }
    // Without an "update" object, the printer keeps the default settings, with only the byte count
    // set above.
    if (section == nullptr) {
        return settings;
    }
    JsonObjectReader update(*section, "\"update\" of " + where);
    // A printer given both keys is refused at the "romDataOf" value, before either key is read.
    if (section->contains("romBytes") && section->contains("romDataOf")) {
        failAt(section->at("romDataOf"), "give either \"romBytes\" or \"romDataOf\", not both");
    }
    ifPresent(update, "startIn", [&](const Json& mode) {
        settings.startInFlushMode = readName(mode, kStartModes, quoted("startIn"));
    });
    ifPresent(update, "shift", [&](const Json& shift) { readShift(shift, where, settings); });
    // "romBytes" and "romDataOf" each replace the byte count taken from the only data file.
    ifPresent(update, "romBytes", [&](const Json& bytes) {
        settings.expectedRomBytes =
            readUnsigned(bytes, std::numeric_limits<std::uint64_t>::max(), quoted("romBytes"));
    });
    ifPresent(update, "romDataOf",
              [&](const Json& name) { settings.expectedRomBytes = sizeOfFile(name, files); });
    ifPresent(update, "writeTime", [&](const Json& seconds) {
        settings.writeSeconds = readSeconds(seconds, quoted("writeTime"));
    });
    ifPresent(update, "writeResult", [&](const Json& outcome) {
        settings.writeOutcome = readName(outcome, kWriteOutcomes, quoted("writeResult"));
    });
    ifPresent(update, "throughput", [&](const Json& rate) {
        settings.bytesPerSecond = readSeconds(rate, quoted("throughput"));
    });
    ifPresent(update, "faults", [&](const Json& list) {
        for (const Json& fault : readList(list, quoted("faults"))) {
            // Faults keep their list order, and messages name each fault by its 1-based number.
            settings.faults.push_back(
                readFault(fault, "fault " + std::to_string(settings.faults.size() + 1) + " of " + where));
        }
    });
    update.finish();
    return settings;
}

// --- Printers.

PrinterPlan readPrinter(const Json& value, std::size_t number, const std::vector<RomFilePlan>& files) {
    // where names the printer in messages by its 1-based number. It is also the printer's name
    // when "name" is missing.
    const std::string where = "printer " + std::to_string(number);
    JsonObjectReader printer(value, where);
    PrinterPlan plan;
    plan.name = where;
    ifPresent(printer, "name", [&](const Json& name) { plan.name = readText(name, quoted("name")); });
    // The description starts as the standard one for the required product ID, so the keys after it
    // change only what they name.
    plan.description = PrinterDescription::standard(
        readNumber<std::uint16_t>(printer.required("productID"), kMaxUInt16, "productID"));
    ifPresent(printer, "vendorID", [&](const Json& vendor) {
        plan.description.device.vendorID = readNumber<std::uint16_t>(vendor, kMaxUInt16, "vendorID");
    });
    ifPresent(printer, "usb", [&](const Json& usb) { readUsb(usb, where, plan.description); });
    ifPresent(printer, "deviceId",
              [&](const Json& fields) { readDeviceId(fields, where, plan.description.deviceId); });
    ifPresent(printer, "deviceIdReply", [&](const Json& hex) {
        // A text that isn't valid hex gives none and is refused at that value.
        plan.deviceIdReply = bytesFromHex(readText(hex, quoted("deviceIdReply")));
        if (!plan.deviceIdReply) {
            failAt(hex, "\"deviceIdReply\" must be pairs of hex digits, spaces allowed between them");
        }
    });
    ifPresent(printer, "heldByOtherClient", [&](const Json& tries) {
        // "forever" gives none, so every claim is refused. A count, up to the largest unsigned
        // value, gives that many refused claims.
        plan.heldByOtherClient = isForever(tries) ? std::nullopt
                                                  : std::optional(static_cast<unsigned>(readUnsigned(
                                                        tries, std::numeric_limits<unsigned>::max(),
                                                        "\"heldByOtherClient\" (or \"forever\")")));
    });
    ifPresent(printer, "accessDenied",
              [&](const Json& flag) { plan.accessDenied = readFlag(flag, quoted("accessDenied")); });
    ifPresent(printer, "configured",
              [&](const Json& flag) { plan.configured = readFlag(flag, quoted("configured")); });
    ifPresent(printer, "transferLog", [&](const Json& bytes) {
        plan.transferLogLimit =
            readNumber<std::size_t>(bytes, std::numeric_limits<std::size_t>::max(), "transferLog");
    });
    // The update is read last, with the data files, because it may name one of them. optional
    // gives nullptr when "update" is absent.
    plan.update = readUpdate(printer.optional("update"), where, files);
    printer.finish();
    return plan;
}

} // namespace

std::string ScenarioError::text() const {
    // Errors without a position, such as a file that can't be opened, are only their message. With
    // a position, JsonError formats the message with it.
    if (!position) {
        return message;
    }
    return JsonError{*position, message}.text();
}

ScenarioReadResult readScenario(const JsonDocument& document) {
    const Json& root = document.root();
    try {
        if (!root.is_object()) {
            failAt(root, "a scenario must be an object");
        }
        ScenarioPlan plan;
        // Without "data", plan.files stays empty, so a printer can use no "romDataOf" and gets no
        // default byte count. Other root keys are not looked at here.
        if (root.contains("data")) {
            plan.files = readData(root.at("data"));
        }
        if (root.contains("printers")) {
            for (const Json& printer : readList(root.at("printers"), quoted("printers"))) {
                // Each printer gets its 1-based number and every file of the data section.
                plan.printers.push_back(readPrinter(printer, plan.printers.size() + 1, plan.files));
            }
        }
        return {std::move(plan), {}};
    } catch (const JsonReadError& failure) {
        // failure.in(document) turns the failing value into its line and column in the text.
        const JsonError error = failure.in(document);
        return {std::nullopt, {error.position, error.message}};
    }
}

RomFilePlan readDataFileEntry(const Json& entry) {
    // Reads one data file entry on its own as file 1, with no earlier files, so its name can't be
    // a repeat.
    return readRomFile(entry, 1, {});
}

ScenarioReadResult readScenarioText(std::string_view text) {
    const JsonParseResult parsed = JsonDocument::parse(text);
    // A parse error keeps the position and message that the parser gave.
    if (!parsed.document) {
        return {std::nullopt, {parsed.error.position, parsed.error.message}};
    }
    return readScenario(*parsed.document);
}

ScenarioReadResult readScenarioFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        // The open failure has no position, because there is no text yet.
        return {
            std::nullopt,
            {std::nullopt, "cannot open " + path.string() + ": " + std::generic_category().message(errno)}};
    }
    std::string text;
    std::array<char, 4096> chunk{};
    // The loop also keeps the last partial chunk. read fails once fewer than 4096 bytes remain,
    // but gcount still counts them. A 5000-byte file appends 4096, then 904, then stops when
    // gcount is 0.
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    // bad() tells a read error apart from the normal end of the file, which only sets eof and
    // fail.
    if (in.bad()) {
        return {std::nullopt, {std::nullopt, "cannot read " + path.string()}};
    }
    return readScenarioText(text);
}

} // namespace tov

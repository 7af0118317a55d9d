#include "sim/scenario/ScenarioReader.h"

#include "sim/scenario/JsonFieldReader.h"
#include "sim/scenario/JsonParser.h"
#include "text/Hex.h"

#include <array>
#include <cerrno>
#include <fstream>
#include <limits>
#include <set>
#include <system_error>

namespace tov {

namespace {

constexpr std::uint64_t kMaxUInt8 = 0xFF;
constexpr std::uint64_t kMaxUInt16 = 0xFFFF;
constexpr std::uint64_t kMaxUInt32 = 0xFFFF'FFFF;

constexpr NameTable<EndpointType, 4> kEndpointTypes{{
    {EndpointType::Bulk, "bulk"},
    {EndpointType::Interrupt, "interrupt"},
    {EndpointType::Isochronous, "isochronous"},
    {EndpointType::Control, "control"},
}};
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
constexpr NameTable<SimStatus, 3> kFailureStatuses{{
    {SimStatus::Stall, "stall"},
    {SimStatus::Timeout, "timeout"},
    {SimStatus::Error, "error"},
}};
constexpr NameTable<PrinterState, 7> kTriggerStates{{
    {PrinterState::Normal, "normal"},
    {PrinterState::Busy, "busy"},
    {PrinterState::LeftBus, "left-bus"},
    {PrinterState::Flush, "flush"},
    {PrinterState::Writing, "writing"},
    {PrinterState::Finished, "finished"},
    {PrinterState::Failed, "failed"},
}};

enum class FaultKind : std::uint8_t { Busy, Unplug, BulkOut, DeviceId, Status };
constexpr NameTable<FaultKind, 5> kFaultKinds{{
    {FaultKind::Busy, "busy"},
    {FaultKind::Unplug, "unplug"},
    {FaultKind::BulkOut, "bulk-out"},
    {FaultKind::DeviceId, "device-id"},
    {FaultKind::Status, "status"},
}};

constexpr const char* kForever = "forever";

std::string quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

template <class T> T readNumber(const JsonValue& value, std::uint64_t max, std::string_view key) {
    return static_cast<T>(readUnsigned(value, max, quoted(key)));
}

// Reads the named key when it is there.
template <class Read> void ifPresent(JsonObjectReader& object, std::string_view key, Read read) {
    if (const JsonValue* value = object.optional(key)) {
        read(*value);
    }
}

bool isForever(const JsonValue& value) {
    return value.is(JsonValue::Type::String) && value.asString() == kForever;
}

// --- The data section.

void checkFileName(const JsonValue& value, const std::string& name, const std::vector<RomFilePlan>& before) {
    const std::filesystem::path path(name);
    bool inside = !name.empty() && path.is_relative() && path.has_filename();
    for (const std::filesystem::path& part : path) {
        inside = inside && part != ".." && part != ".";
    }
    if (!inside) {
        failAt(value, "\"name\" must be a relative path inside the data folder, without \".\" or \"..\"");
    }
    for (const RomFilePlan& file : before) {
        if (file.name == name) {
            failAt(value, "a data file named \"" + name + "\" is listed twice");
        }
    }
}

RomFilePlan readRomFile(const JsonValue& value, std::size_t number, const std::vector<RomFilePlan>& before) {
    JsonObjectReader file(value, "data file " + std::to_string(number));
    RomFilePlan plan;
    const JsonValue& name = file.required("name");
    plan.name = readText(name, quoted("name"));
    checkFileName(name, plan.name, before);
    plan.header.version = readText(file.required("version"), quoted("version"));
    plan.header.productID = readNumber<std::uint32_t>(file.required("productID"), kMaxUInt16, "productID");
    plan.header.printerNames = {"IJ-100"};
    ifPresent(file, "printerNames", [&](const JsonValue& names) {
        plan.header.printerNames.clear();
        for (const JsonValue& printerName : readList(names, quoted("printerNames"))) {
            plan.header.printerNames.push_back(readText(printerName, "a printer name"));
        }
    });
    ifPresent(file, "flushTime", [&](const JsonValue& seconds) {
        plan.header.flushTime = readNumber<std::uint32_t>(seconds, kMaxUInt32, "flushTime");
    });
    ifPresent(file, "pd", [&](const JsonValue& flag) { plan.header.isPD = readFlag(flag, quoted("pd")); });
    ifPresent(file, "magic", [&](const JsonValue& magic) {
        plan.header.magicNumber = readNumber<std::uint32_t>(magic, kMaxUInt32, "magic");
    });
    const JsonValue& size = file.required("size");
    plan.size = readUnsigned(size, kMaxUInt32, quoted("size"));
    if (plan.size == 0) {
        failAt(size, "\"size\" must be 1 or more");
    }
    ifPresent(file, "seed", [&](const JsonValue& seed) {
        plan.seed = readUnsigned(seed, std::numeric_limits<std::uint64_t>::max(), quoted("seed"));
    });
    ifPresent(file, "cutBytes", [&](const JsonValue& cut) {
        plan.cutBytes = readUnsigned(cut, plan.size, quoted("cutBytes") + " (at most the size)");
    });
    if (const std::optional<std::string> problem = problemWithRomHeaderTexts(plan.header)) {
        failAt(value, "data file " + std::to_string(number) + ": " + *problem);
    }
    file.finish();
    return plan;
}

std::vector<RomFilePlan> readData(const JsonValue& section) {
    JsonObjectReader data(section, "the data section");
    std::vector<RomFilePlan> files;
    ifPresent(data, "files", [&](const JsonValue& list) {
        for (const JsonValue& file : readList(list, quoted("files"))) {
            files.push_back(readRomFile(file, files.size() + 1, files));
        }
    });
    data.finish();
    return files;
}

// --- Descriptors.

EndpointDescription readEndpoint(const JsonValue& value, const std::string& where) {
    JsonObjectReader endpoint(value, "an endpoint of " + where);
    EndpointDescription plan;
    plan.address = readNumber<std::uint8_t>(endpoint.required("address"), kMaxUInt8, "address");
    ifPresent(endpoint, "type",
              [&](const JsonValue& type) { plan.type = readName(type, kEndpointTypes, quoted("type")); });
    ifPresent(endpoint, "maxPacketSize", [&](const JsonValue& size) {
        plan.maxPacketSize = readNumber<std::uint16_t>(size, kMaxUInt16, "maxPacketSize");
    });
    ifPresent(endpoint, "interval", [&](const JsonValue& interval) {
        plan.interval = readNumber<std::uint8_t>(interval, kMaxUInt8, "interval");
    });
    endpoint.finish();
    return plan;
}

AlternateSettingDescription readSetting(const JsonValue& value, std::size_t index, const std::string& where) {
    JsonObjectReader setting(value, "alternate setting " + std::to_string(index + 1) + " of " + where);
    AlternateSettingDescription plan;
    plan.alternateSetting = static_cast<std::uint8_t>(index);
    ifPresent(setting, "alternateSetting", [&](const JsonValue& number) {
        plan.alternateSetting = readNumber<std::uint8_t>(number, kMaxUInt8, "alternateSetting");
    });
    ifPresent(setting, "class", [&](const JsonValue& v) {
        plan.interfaceClass = readNumber<std::uint8_t>(v, kMaxUInt8, "class");
    });
    ifPresent(setting, "subClass", [&](const JsonValue& v) {
        plan.interfaceSubClass = readNumber<std::uint8_t>(v, kMaxUInt8, "subClass");
    });
    ifPresent(setting, "protocol", [&](const JsonValue& v) {
        plan.interfaceProtocol = readNumber<std::uint8_t>(v, kMaxUInt8, "protocol");
    });
    ifPresent(setting, "statedEndpointCount", [&](const JsonValue& v) {
        plan.statedEndpointCount = readNumber<std::uint8_t>(v, kMaxUInt8, "statedEndpointCount");
    });
    ifPresent(setting, "endpoints", [&](const JsonValue& list) {
        std::set<std::uint8_t> addresses;
        for (const JsonValue& endpoint : readList(list, quoted("endpoints"))) {
            plan.endpoints.push_back(readEndpoint(endpoint, where));
            if (!addresses.insert(plan.endpoints.back().address).second) {
                failAt(endpoint, "two endpoints of one alternate setting have the same address");
            }
        }
    });
    setting.finish();
    return plan;
}

InterfaceDescription readInterface(const JsonValue& value, const std::string& where) {
    JsonObjectReader interface(value, "an interface of " + where);
    InterfaceDescription plan;
    plan.number = readNumber<std::uint8_t>(interface.required("number"), kMaxUInt8, "number");
    const std::string name = "interface " + std::to_string(plan.number) + " of " + where;
    ifPresent(interface, "kernelDriver", [&](const JsonValue& flag) {
        plan.kernelDriverBound = readFlag(flag, quoted("kernelDriver"));
    });
    const JsonValue& settings = interface.required("alternateSettings");
    for (const JsonValue& setting : readList(settings, quoted("alternateSettings"))) {
        plan.alternateSettings.push_back(readSetting(setting, plan.alternateSettings.size(), name));
        if (plan.findAlternateSetting(plan.alternateSettings.back().alternateSetting) !=
            &plan.alternateSettings.back()) {
            failAt(setting, "two alternate settings of " + name + " have the same number");
        }
    }
    if (plan.alternateSettings.empty()) {
        failAt(settings, quoted("alternateSettings") + " needs at least one alternate setting");
    }
    interface.finish();
    return plan;
}

void readUsb(const JsonValue& value, const std::string& where, PrinterDescription& description) {
    JsonObjectReader usb(value, "\"usb\" of " + where);
    ifPresent(usb, "manufacturer", [&](const JsonValue& v) {
        description.device.manufacturer = readText(v, quoted("manufacturer"));
    });
    ifPresent(usb, "product",
              [&](const JsonValue& v) { description.device.product = readText(v, quoted("product")); });
    ifPresent(usb, "serialNumber", [&](const JsonValue& v) {
        description.device.serialNumber = readText(v, quoted("serialNumber"));
    });
    ifPresent(usb, "interfaces", [&](const JsonValue& list) {
        std::vector<InterfaceDescription>& interfaces = description.configuration.interfaces;
        interfaces.clear();
        for (const JsonValue& interface : readList(list, quoted("interfaces"))) {
            interfaces.push_back(readInterface(interface, where));
            if (description.configuration.findInterface(interfaces.back().number) != &interfaces.back()) {
                failAt(interface, "two interfaces of " + where + " have the same number");
            }
        }
    });
    usb.finish();
}

// Fields given replace the standard printer's; null leaves a field out.
void readDeviceId(const JsonValue& value, const std::string& where, DeviceIdFields& fields) {
    JsonObjectReader deviceId(value, "\"deviceId\" of " + where);
    const std::pair<const char*, std::optional<std::string>*> keys[] = {
        {"MFG", &fields.manufacturer}, {"CMD", &fields.commandSet},  {"MDL", &fields.model},
        {"CLS", &fields.printerClass}, {"DES", &fields.description}, {"VER", &fields.version},
        {"STA", &fields.status},
    };
    for (const auto& [key, field] : keys) {
        ifPresent(deviceId, key, [&, key = key, field = field](const JsonValue& text) {
            *field = text.is(JsonValue::Type::Null)
                         ? std::nullopt
                         : std::optional(readText(text, quoted(key) + " (or null)"));
        });
    }
    deviceId.finish();
}

// --- The update protocol.

FaultTrigger readTrigger(const JsonValue& value) {
    JsonObjectReader when(value, quoted("when"));
    if (value.find("romBytes") != nullptr &&
        (value.find("after") != nullptr || value.find("seconds") != nullptr)) {
        failAt(value, "\"when\" takes either \"romBytes\" or \"after\" with \"seconds\", not both");
    }
    FaultTrigger trigger;
    ifPresent(when, "romBytes", [&](const JsonValue& bytes) {
        trigger = FaultTrigger::afterRomBytes(
            readUnsigned(bytes, std::numeric_limits<std::uint64_t>::max(), quoted("romBytes")));
    });
    ifPresent(when, "after", [&](const JsonValue& state) {
        trigger.state = readName(state, kTriggerStates, quoted("after"));
    });
    ifPresent(when, "seconds",
              [&](const JsonValue& seconds) { trigger.seconds = readSeconds(seconds, quoted("seconds")); });
    when.finish();
    return trigger;
}

ProtocolFault readFault(const JsonValue& value, const std::string& what) {
    JsonObjectReader fault(value, what);
    const FaultKind kind = readName(fault.required("kind"), kFaultKinds, quoted("kind"));
    FaultTrigger trigger;
    ifPresent(fault, "when", [&](const JsonValue& when) { trigger = readTrigger(when); });
    ProtocolFault result;
    switch (kind) {
    case FaultKind::Busy: {
        BusyFault busy{trigger, std::nullopt};
        ifPresent(fault, "for", [&](const JsonValue& seconds) {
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
        BulkOutFault bulk{trigger, SimStatus::Stall};
        ifPresent(fault, "status", [&](const JsonValue& status) {
            bulk.status = readName(status, kFailureStatuses, quoted("status"));
        });
        result = bulk;
        break;
    }
    case FaultKind::DeviceId: {
        DeviceIdFault deviceId{trigger, SimStatus::Timeout};
        ifPresent(fault, "status", [&](const JsonValue& status) {
            deviceId.status = readName(status, kFailureStatuses, quoted("status"));
        });
        result = deviceId;
        break;
    }
    case FaultKind::Status:
        result = StatusFault{trigger, readText(fault.required("sta"), quoted("sta"))};
        break;
    }
    fault.finish();
    return result;
}

std::optional<std::uint64_t> sizeOfFile(const JsonValue& value, const std::vector<RomFilePlan>& files) {
    const std::string name = readText(value, quoted("romDataOf"));
    for (const RomFilePlan& file : files) {
        if (file.name == name) {
            return file.size;
        }
    }
    failAt(value, "\"romDataOf\" names no file of the data section: \"" + name + "\"");
}

void readShift(const JsonValue& value, const std::string& where, FirmwareUpdateSettings& settings) {
    JsonObjectReader shift(value, "\"shift\" of " + where);
    ifPresent(shift, "returnAfter", [&](const JsonValue& seconds) {
        settings.returnAfterSeconds = readSeconds(seconds, quoted("returnAfter"));
    });
    ifPresent(shift, "returnAs", [&](const JsonValue& productID) {
        settings.returnProductID = readNumber<std::uint16_t>(productID, kMaxUInt16, "returnAs");
    });
    ifPresent(shift, "returnIn", [&](const JsonValue& mode) {
        settings.shiftReturn = readName(mode, kShiftReturns, quoted("returnIn"));
    });
    shift.finish();
}

// Without a size or a file named, a printer expects the only file of the data section.
FirmwareUpdateSettings readUpdate(const JsonValue* section, const std::string& where,
                                  const std::vector<RomFilePlan>& files) {
    FirmwareUpdateSettings settings;
    if (files.size() == 1) {
        settings.expectedRomBytes = files.front().size;
    }
    if (section == nullptr) {
        return settings;
    }
    JsonObjectReader update(*section, "\"update\" of " + where);
    if (section->find("romBytes") != nullptr && section->find("romDataOf") != nullptr) {
        failAt(*section->find("romDataOf"), "give either \"romBytes\" or \"romDataOf\", not both");
    }
    ifPresent(update, "startIn", [&](const JsonValue& mode) {
        settings.startInFlushMode = readName(mode, kStartModes, quoted("startIn"));
    });
    ifPresent(update, "shift", [&](const JsonValue& shift) { readShift(shift, where, settings); });
    ifPresent(update, "romBytes", [&](const JsonValue& bytes) {
        settings.expectedRomBytes =
            readUnsigned(bytes, std::numeric_limits<std::uint64_t>::max(), quoted("romBytes"));
    });
    ifPresent(update, "romDataOf",
              [&](const JsonValue& name) { settings.expectedRomBytes = sizeOfFile(name, files); });
    ifPresent(update, "writeTime", [&](const JsonValue& seconds) {
        settings.writeSeconds = readSeconds(seconds, quoted("writeTime"));
    });
    ifPresent(update, "writeResult", [&](const JsonValue& outcome) {
        settings.writeOutcome = readName(outcome, kWriteOutcomes, quoted("writeResult"));
    });
    ifPresent(update, "throughput", [&](const JsonValue& rate) {
        settings.bytesPerSecond = readSeconds(rate, quoted("throughput"));
    });
    ifPresent(update, "faults", [&](const JsonValue& list) {
        for (const JsonValue& fault : readList(list, quoted("faults"))) {
            settings.faults.push_back(
                readFault(fault, "fault " + std::to_string(settings.faults.size() + 1) + " of " + where));
        }
    });
    update.finish();
    return settings;
}

// --- Printers.

PrinterPlan readPrinter(const JsonValue& value, std::size_t number, const std::vector<RomFilePlan>& files) {
    const std::string where = "printer " + std::to_string(number);
    JsonObjectReader printer(value, where);
    PrinterPlan plan;
    plan.name = where;
    ifPresent(printer, "name", [&](const JsonValue& name) { plan.name = readText(name, quoted("name")); });
    plan.description = PrinterDescription::standard(
        readNumber<std::uint16_t>(printer.required("productID"), kMaxUInt16, "productID"));
    ifPresent(printer, "vendorID", [&](const JsonValue& vendor) {
        plan.description.device.vendorID = readNumber<std::uint16_t>(vendor, kMaxUInt16, "vendorID");
    });
    ifPresent(printer, "usb", [&](const JsonValue& usb) { readUsb(usb, where, plan.description); });
    ifPresent(printer, "deviceId",
              [&](const JsonValue& fields) { readDeviceId(fields, where, plan.description.deviceId); });
    ifPresent(printer, "deviceIdReply", [&](const JsonValue& hex) {
        plan.deviceIdReply = bytesFromHex(readText(hex, quoted("deviceIdReply")));
        if (!plan.deviceIdReply) {
            failAt(hex, "\"deviceIdReply\" must be pairs of hex digits, spaces allowed between them");
        }
    });
    ifPresent(printer, "heldByOtherClient", [&](const JsonValue& tries) {
        plan.heldByOtherClient = isForever(tries) ? std::nullopt
                                                  : std::optional(static_cast<unsigned>(readUnsigned(
                                                        tries, std::numeric_limits<unsigned>::max(),
                                                        "\"heldByOtherClient\" (or \"forever\")")));
    });
    ifPresent(printer, "accessDenied",
              [&](const JsonValue& flag) { plan.accessDenied = readFlag(flag, quoted("accessDenied")); });
    ifPresent(printer, "configured",
              [&](const JsonValue& flag) { plan.configured = readFlag(flag, quoted("configured")); });
    ifPresent(printer, "transferLog", [&](const JsonValue& bytes) {
        plan.transferLogLimit =
            readNumber<std::size_t>(bytes, std::numeric_limits<std::size_t>::max(), "transferLog");
    });
    plan.update = readUpdate(printer.optional("update"), where, files);
    printer.finish();
    return plan;
}

} // namespace

std::string ScenarioError::text() const {
    if (!position) {
        return message;
    }
    return JsonError{*position, message}.text();
}

ScenarioReadResult readScenario(const JsonValue& document) {
    try {
        if (!document.is(JsonValue::Type::Object)) {
            failAt(document, "a scenario must be an object");
        }
        ScenarioPlan plan;
        if (const JsonValue* data = document.find("data")) {
            plan.files = readData(*data);
        }
        if (const JsonValue* printers = document.find("printers")) {
            for (const JsonValue& printer : readList(*printers, quoted("printers"))) {
                plan.printers.push_back(readPrinter(printer, plan.printers.size() + 1, plan.files));
            }
        }
        return {std::move(plan), {}};
    } catch (const JsonReadError& failure) {
        return {std::nullopt, {failure.position, failure.message}};
    }
}

ScenarioReadResult readScenarioText(std::string_view text) {
    JsonParseResult parsed = parseJson(text);
    if (!parsed.value) {
        return {std::nullopt, {parsed.error.position, parsed.error.message}};
    }
    return readScenario(*parsed.value);
}

ScenarioReadResult readScenarioFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        return {
            std::nullopt,
            {std::nullopt, "cannot open " + path.string() + ": " + std::generic_category().message(errno)}};
    }
    std::string text;
    std::array<char, 4096> chunk{};
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        return {std::nullopt, {std::nullopt, "cannot read " + path.string()}};
    }
    return readScenarioText(text);
}

} // namespace tov

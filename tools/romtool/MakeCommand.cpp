#include "CommandLine.h"
#include "Commands.h"
#include "rom/RomFileWriter.h"

#include <array>
#include <limits>
#include <memory>
#include <ostream>

namespace tov::romtool {

namespace {

constexpr std::array kOptions{
    OptionRule{"--out", true},        OptionRule{"--version", true},    OptionRule{"--product-id", true},
    OptionRule{"--name", true, true}, OptionRule{"--flush-time", true}, OptionRule{"--pd"},
    OptionRule{"--data", true},       OptionRule{"--size", true},       OptionRule{"--seed", true},
};

constexpr std::uint64_t kMaxUInt32 = std::numeric_limits<std::uint32_t>::max();

// The header from the options; none with the usage error.
std::optional<RomHeader> headerFromOptions(const ParsedArguments& parsed, std::string& error) {
    for (const char* required : {"--out", "--version", "--product-id"}) {
        if (!parsed.value(required)) {
            error = std::string(required) + " is required";
            return std::nullopt;
        }
    }
    RomHeader header;
    header.version = *parsed.value("--version");
    const auto names = parsed.values.find("--name");
    // Without --name the file gets one empty name slot: the count must not be 0.
    header.printerNames = names != parsed.values.end() ? names->second : std::vector<std::string>{""};
    header.isPD = parsed.has("--pd");
    const std::optional<std::uint64_t> productID =
        parseNumber("--product-id", *parsed.value("--product-id"), 0, 0xFFFF, error);
    if (!productID) {
        return std::nullopt;
    }
    header.productID = static_cast<std::uint32_t>(*productID);
    if (auto problem = problemWithRomHeaderTexts(header)) {
        error = *problem;
        return std::nullopt;
    }
    if (const std::optional<std::string> flushTime = parsed.value("--flush-time")) {
        const std::optional<std::uint64_t> seconds =
            parseNumber("--flush-time", *flushTime, 0, kMaxUInt32, error);
        if (!seconds) {
            return std::nullopt;
        }
        header.flushTime = static_cast<std::uint32_t>(*seconds);
    }
    return header;
}

// The data source from the options; nullptr with the error and whether it is a usage error.
std::unique_ptr<RomDataSource> dataFromOptions(const ParsedArguments& parsed, std::string& error,
                                               bool& usage) {
    usage = true;
    const std::optional<std::string> dataPath = parsed.value("--data");
    const std::optional<std::string> size = parsed.value("--size");
    if (dataPath.has_value() == size.has_value()) {
        error = "give either --data FILE or --size N";
        return nullptr;
    }
    if (dataPath) {
        if (parsed.has("--seed")) {
            error = "--seed goes with --size, not with --data";
            return nullptr;
        }
        usage = false;
        return FileRomData::open(*dataPath, error);
    }
    const std::optional<std::uint64_t> bytes = parseNumber("--size", *size, 1, kMaxUInt32, error);
    if (!bytes) {
        return nullptr;
    }
    std::uint64_t seed = 0;
    if (const std::optional<std::string> seedText = parsed.value("--seed")) {
        const std::optional<std::uint64_t> parsedSeed =
            parseNumber("--seed", *seedText, 0, std::numeric_limits<std::uint64_t>::max(), error);
        if (!parsedSeed) {
            return nullptr;
        }
        seed = *parsedSeed;
    }
    return std::make_unique<SeededRomData>(*bytes, seed);
}

} // namespace

int runMake(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
    ParsedArguments parsed;
    if (auto problem = parseArguments(arguments, kOptions, parsed)) {
        reportError(err, "make: " + *problem);
        return kExitUsage;
    }
    if (!parsed.operands.empty()) {
        reportError(err, "make: unexpected argument " + parsed.operands.front());
        return kExitUsage;
    }
    std::string error;
    std::optional<RomHeader> header = headerFromOptions(parsed, error);
    if (!header) {
        reportError(err, "make: " + error);
        return kExitUsage;
    }
    bool usage = false;
    std::unique_ptr<RomDataSource> data = dataFromOptions(parsed, error, usage);
    if (!data) {
        reportError(err, "make: " + error);
        return usage ? kExitUsage : kExitFailed;
    }
    const std::string outPath = *parsed.value("--out");
    const RomWriteResult result = writeRomFile(outPath, *header, *data);
    if (!result.written) {
        reportError(err, "make: " + result.reason);
        return kExitFailed;
    }
    out << "wrote " << outPath << '\n';
    return kExitOk;
}

} // namespace tov::romtool

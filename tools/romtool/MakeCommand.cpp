/*
 * Writes a new ROM data file from command-line options. runMake parses the options into
 * MakeOptions and builds and checks the header with headerFromOptions. It then chooses the data
 * source with dataFromOptions and only after that calls writeRomFile, so a data file is opened
 * only once the header is valid. Command-line mistakes exit with kExitUsage; a data file that
 * can't be opened and a failed write exit with kExitFailed.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "rom/RomFileWriter.h"

#include <limits>
#include <memory>
#include <ostream>

namespace tov::romtool {

namespace {

// Upper bound for --flush-time and --size, whose values are stored as 32-bit numbers.
constexpr std::uint64_t kMaxUInt32 = std::numeric_limits<std::uint32_t>::max();

struct MakeOptions {
    std::optional<std::string> out;
    std::optional<std::string> version;
    std::optional<std::string> productID;
    std::vector<std::string> names;
    std::optional<std::string> flushTime;
    bool pd = false;
    std::optional<std::string> data;
    std::optional<std::string> size;
    std::optional<std::string> seed;
};

void addOptions(CommandLine& line, MakeOptions& options) {
    line.addOption("--out", options.out);
    line.addOption("--version", options.version);
    line.addOption("--product-id", options.productID);
    line.addRepeatableOption("--name", options.names);
    line.addOption("--flush-time", options.flushTime);
    line.addFlag("--pd", options.pd);
    line.addOption("--data", options.data);
    line.addOption("--size", options.size);
    line.addOption("--seed", options.seed);
}

// The header from the options; none with the usage error.
std::optional<RomHeader> headerFromOptions(const MakeOptions& options, std::string& error) {
    // The required options are checked in this order and only the first missing one is reported:
    // with neither --out nor --version, the error names --out.
    for (const auto& [name, value] :
         {std::pair{"--out", &options.out}, {"--version", &options.version}, {"--product-id", &options.productID}}) {
        if (!*value) {
            error = std::string(name) + " is required";
            return std::nullopt;
        }
    }
    RomHeader header;
    header.version = *options.version;
    // Without --name the file gets one empty name slot: the count must not be 0.
    header.printerNames = options.names.empty() ? std::vector<std::string>{""} : options.names;
    header.isPD = options.pd;
    // The product ID must lie in 0 to 0xFFFF, which keeps the cast below lossless.
    const std::optional<std::uint64_t> productID = parseNumber("--product-id", *options.productID, 0, 0xFFFF, error);
    if (!productID) {
        return std::nullopt;
    }
    header.productID = static_cast<std::uint32_t>(*productID);
    // The texts are checked only once the product ID has parsed, so a bad product ID is reported
    // first.
    if (auto problem = problemWithRomHeaderTexts(header)) {
        error = *problem;
        return std::nullopt;
    }
    // Without --flush-time the header keeps its default value.
    if (options.flushTime) {
        const std::optional<std::uint64_t> seconds = parseNumber("--flush-time", *options.flushTime, 0, kMaxUInt32, error);
        if (!seconds) {
            return std::nullopt;
        }
        header.flushTime = static_cast<std::uint32_t>(*seconds);
    }
    return header;
}

// The data source from the options; nullptr with the error and whether it is a usage error.
std::unique_ptr<RomDataSource> dataFromOptions(const MakeOptions& options, std::string& error, bool& usage) {
    // Every early return below is a usage error. Only opening a data file clears the flag, since a
    // file that fails to open is a file failure, not a wrong command line.
    usage = true;
    // Giving both options, or neither, is rejected.
    if (options.data.has_value() == options.size.has_value()) {
        error = "give either --data FILE or --size N";
        return nullptr;
    }
    if (options.data) {
        if (options.seed) {
            error = "--seed goes with --size, not with --data";
            return nullptr;
        }
        usage = false;
        return FileRomData::open(*options.data, error);
    }
    // A size of 0 is refused. The seed defaults to 0 and may take any 64-bit value.
    const std::optional<std::uint64_t> bytes = parseNumber("--size", *options.size, 1, kMaxUInt32, error);
    if (!bytes) {
        return nullptr;
    }
    std::uint64_t seed = 0;
    if (options.seed) {
        const std::optional<std::uint64_t> parsedSeed =
            parseNumber("--seed", *options.seed, 0, std::numeric_limits<std::uint64_t>::max(), error);
        if (!parsedSeed) {
            return nullptr;
        }
        seed = *parsedSeed;
    }
    return std::make_unique<SeededRomData>(*bytes, seed);
}

} // namespace

int runMake(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
    CommandLine line;
    MakeOptions options;
    addOptions(line, options);
    if (auto problem = line.parse(arguments)) {
        reportError(err, "make: " + *problem);
        return kExitUsage;
    }
    if (!line.operands().empty()) {
        reportError(err, "make: unexpected argument " + line.operands().front());
        return kExitUsage;
    }
    std::string error;
    std::optional<RomHeader> header = headerFromOptions(options, error);
    if (!header) {
        reportError(err, "make: " + error);
        return kExitUsage;
    }
    bool usage = false;
    std::unique_ptr<RomDataSource> data = dataFromOptions(options, error, usage);
    if (!data) {
        reportError(err, "make: " + error);
        return usage ? kExitUsage : kExitFailed;
    }
    // Always present here, because headerFromOptions has already required --out.
    const std::string& outPath = *options.out;
    const RomWriteResult result = writeRomFile(outPath, *header, *data);
    if (!result.written) {
        reportError(err, "make: " + result.reason);
        return kExitFailed;
    }
    out << "wrote " << outPath << '\n';
    return kExitOk;
}

} // namespace tov::romtool

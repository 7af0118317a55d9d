/*
 * Builds the end report of each printer. printerOutcome condenses a firmware update record into
 * the fields that the transcript and the checks use. It compares the ROM data the printer took
 * with the start of the ROM data file's region through a SHA-256 digest. romDataText and
 * printerLines turn an outcome into transcript text. romRegionStart reads the region in fixed
 * chunks, so a large file is never held whole.
 */
#include "tools/wizard-driver/PrinterReport.h"

#include "rom/RomReader.h"
#include "text/Hex.h"
#include "text/Sha256Hasher.h"
#include "tools/wizard-driver/Transcript.h"

#include <algorithm>

namespace tov::driver {

namespace {

// Each read takes at most 64 KiB.
constexpr long kChunk = 1L << 16U;

std::string receivedItem(const ReceivedData& data) {
    // Unrecognised data has no name, so its size stands in the list instead.
    if (data.name == ReceivedData::kUnrecognised) {
        return "unrecognised " + std::to_string(data.size) + " bytes";
    }
    if (!data.ignoredBecause.empty()) {
        return data.name + " (ignored: " + data.ignoredBecause + ")";
    }
    return data.name;
}

} // namespace

std::optional<RegionStart> romRegionStart(const std::filesystem::path& romFile, std::uint64_t bytes) {
    RomReader editor(romFile.string());
    const std::optional<std::uint64_t> length = editor.fileLength();
    const std::uint64_t offset = editor.romInformationSize();
    // The region is the file past its ROM information. For example, a 1000-byte file with 64 bytes
    // of information has a 936-byte region, so asking for 937 bytes gives none.
    if (editor.handle() == nullptr || !length || *length < offset || *length - offset < bytes) {
        return std::nullopt;
    }
    Sha256Hasher hash;
    for (std::uint64_t done = 0; done < bytes;) {
        const long wanted = static_cast<long>(std::min<std::uint64_t>(bytes - done, kChunk));
        const std::optional<std::vector<std::uint8_t>> chunk = editor.readAt(offset + done, wanted);
        // An empty chunk would never advance done, so it ends the read as a failure.
        if (!chunk || chunk->empty()) {
            return std::nullopt;
        }
        hash.update(*chunk);
        done += chunk->size();
    }
    // With bytes at 0 nothing is hashed, and the result still gives the region's size.
    return RegionStart{*length - offset, hash.hexDigest()};
}

PrinterOutcome printerOutcome(std::string name, const FirmwareUpdateRecord& record, std::uint16_t productID,
                              const std::optional<std::filesystem::path>& romFile) {
    PrinterOutcome outcome;
    outcome.name = std::move(name);
    outcome.pluggedIn = true;
    for (const ReceivedData& data : record.received) {
        outcome.received.push_back(receivedItem(data));
    }
    outcome.romBytes = record.romBytes;
    outcome.state = record.state();
    outcome.productID = productID;
    if (romFile) {
        // The first call, with 0 bytes, only learns the region size and whether the file can be
        // read. If the second call fails because the record holds more bytes than the region,
        // sameBytes is false.
        if (const std::optional<RegionStart> whole = romRegionStart(*romFile, 0)) {
            const std::optional<RegionStart> start = romRegionStart(*romFile, record.romBytes);
            outcome.romData =
                RomDataComparison{whole->regionSize, start.has_value() && start->sha256 == record.romDigest};
        }
    }
    return outcome;
}

PrinterOutcome unpluggedPrinterOutcome(std::string name) {
    PrinterOutcome outcome;
    outcome.name = std::move(name);
    return outcome;
}

std::string romDataText(const PrinterOutcome& printer) {
    std::string text = std::to_string(printer.romBytes) + " bytes";
    if (!printer.romData) {
        return text + ", no file to compare";
    }
    text += " of " + std::to_string(printer.romData->regionSize);
    // With nothing taken there is nothing to compare, so the line ends after the region size.
    if (printer.romBytes == 0) {
        return text;
    }
    return text + (printer.romData->sameBytes ? ", same as the file" : ", not the file's");
}

std::vector<std::string> printerLines(const PrinterOutcome& printer) {
    const std::string prefix = "printer " + inQuotes(printer.name) + " ";
    if (!printer.pluggedIn) {
        return {prefix + "never plugged in"};
    }
    return {prefix + "received " + joined(printer.received), prefix + "rom-data " + romDataText(printer),
            prefix + "state " + std::string(printerStateName(printer.state)),
            prefix + "product-id " + hexNumber(printer.productID, 4)};
}

} // namespace tov::driver

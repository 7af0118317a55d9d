/*
 * Validates the text fields of a ROM header and encodes the header as a zero-filled little-endian
 * byte block. problemWithRomHeaderTexts checks the printer names and the version against their
 * fixed slot sizes, and problemWithRomHeader adds the data-size rule. encodeRomHeader does not
 * validate; it assumes a header that has already passed problemWithRomHeader, so the count and
 * information size fit 32 bits. Fields behind the names are placed relative to the end of the last
 * name slot.
 */
#include "RomHeader.h"

#include "text/Utf8.h"

#include <algorithm>
#include <limits>

namespace tov {

namespace {

std::optional<std::string> problemWithText(const std::string& what, const std::string& text,
                                           std::uint64_t slot) {
    // A text may fill its slot exactly; a 32-byte name then leaves no zero byte behind it.
    if (text.size() > slot) {
        return what + " is " + std::to_string(text.size()) + " bytes long; at most " + std::to_string(slot) +
               " fit";
    }
    // A NUL byte is refused even when the text fits its slot.
    if (text.find('\0') != std::string::npos) {
        return what + " holds a NUL byte";
    }
    if (!isValidUtf8(text)) {
        return what + " is not valid UTF-8";
    }
    return std::nullopt;
}

void putUInt32(std::vector<std::uint8_t>& bytes, std::uint64_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        // Least significant byte first: 0x01020304 is stored as 04 03 02 01.
        bytes[static_cast<std::size_t>(offset) + i] = static_cast<std::uint8_t>(value >> (8U * i));
    }
}

void putText(std::vector<std::uint8_t>& bytes, std::uint64_t offset, const std::string& text,
             std::uint64_t slot) {
    // Longer texts are cut at the slot size; validated headers never reach this case.
    const std::size_t length = std::min<std::size_t>(text.size(), static_cast<std::size_t>(slot));
    std::copy_n(text.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

} // namespace

std::optional<std::string> problemWithRomHeaderTexts(const RomHeader& header) {
    if (header.printerNames.empty()) {
        return "a ROM data file needs at least one printer name";
    }
    // This works out to 134217726 names, which give an information size of 36 + 32 x 134217726 =
    // 4294967268, still within 32 bits.
    constexpr std::uint64_t maxNames =
        (std::numeric_limits<std::uint32_t>::max() - kRomFixedHeaderSize) / kRomNameSlotSize;
    if (header.printerNames.size() > maxNames) {
        return "too many printer names: at most " + std::to_string(maxNames) + " fit";
    }
    for (std::size_t i = 0; i < header.printerNames.size(); ++i) {
        // Names are numbered from 1 in messages.
        const std::string what =
            "printer name " + std::to_string(i + 1) + " \"" + header.printerNames[i] + "\"";
        if (auto problem = problemWithText(what, header.printerNames[i], kRomNameSlotSize)) {
            return problem;
        }
    }
    if (auto problem =
            problemWithText("version \"" + header.version + "\"", header.version, kRomVersionSlotSize)) {
        return problem;
    }
    return std::nullopt;
}

std::optional<std::string> problemWithRomHeader(const RomHeader& header) {
    if (auto problem = problemWithRomHeaderTexts(header)) {
        return problem;
    }
    // The data size is checked last; writeRomFile sets it from the source before calling this.
    if (header.dataSize == 0) {
        return "the ROM data is empty";
    }
    return std::nullopt;
}

std::vector<std::uint8_t> encodeRomHeader(const RomHeader& header) {
    const auto count = static_cast<std::uint32_t>(header.printerNames.size());
    const std::uint64_t informationSize = romInformationSizeFor(count);
    // The buffer starts zero-filled, so unused bytes of each slot and the padding after the PD
    // flag stay 0.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(informationSize), 0);
    putUInt32(bytes, kRomMagicOffset, header.magicNumber);
    putUInt32(bytes, kRomInformationSizeOffset, static_cast<std::uint32_t>(informationSize));
    putUInt32(bytes, kRomDataSizeOffset, header.dataSize);
    putUInt32(bytes, kRomPrinterCountOffset, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        putText(bytes, kRomFirstNameOffset + kRomNameSlotSize * i, header.printerNames[i], kRomNameSlotSize);
    }
    // Example with one printer: the names end at 48, the version fills 48 to 55, the PD flag is at
    // 56, the flush time at 60 and the product ID at 64, for 68 bytes in all.
    const std::uint64_t namesEnd = romNamesEnd(count);
    putText(bytes, namesEnd + kRomVersionAfterNames, header.version, kRomVersionSlotSize);
    bytes[static_cast<std::size_t>(namesEnd + kRomPDFlagAfterNames)] = header.isPD ? 1 : 0;
    putUInt32(bytes, namesEnd + kRomFlushTimeAfterNames, header.flushTime);
    putUInt32(bytes, namesEnd + kRomProductIDAfterNames, header.productID);
    return bytes;
}

} // namespace tov

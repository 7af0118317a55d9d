/*
 * Reads the header fields and bytes of one ROM data file through a FileHandle opened in the
 * constructor, and looks up ROM file paths in a data folder. Fields after the names are placed by
 * romNamesEnd from the header printer count, so their readers read that count first. Reads go
 * through tov_readSlot, which zero-fills its buffer, and only the first I/O error is kept.
 */
#include "TOVRomEditor.h"

#include "RomFileList.h"
#include "RomFormat.h"
#include "text/Utf8.h"

#include <algorithm>
#include <limits>

namespace tov {

TOVRomEditor::TOVRomEditor(const std::string& romPath) {
    // On failure openError_ receives the errno and the handle stays empty, sending every reader
    // down its no-handle path.
    tovRomHandle_ = FileHandle::openForReading(romPath, &openError_);
}

std::optional<std::vector<std::uint8_t>> TOVRomEditor::romData() {
    const std::optional<std::uint64_t> length = fileLength();
    if (!length) {
        return std::nullopt;
    }
    const auto longMax = static_cast<std::uint64_t>(std::numeric_limits<long>::max());
    // Capped at the largest long because readRomDataWithOffset takes a long, where a negative
    // length would read nothing.
    return readRomDataWithOffset(0, static_cast<long>(std::min(*length, longMax)));
}

std::uint32_t TOVRomEditor::romSize() {
    // This is 0 without a handle or on a failed length query. A length of 2^32 or more keeps only
    // its low 32 bits.
    return static_cast<std::uint32_t>(fileLength().value_or(0));
}

std::uint32_t TOVRomEditor::magicNumber() {
    return tov_readUInt32(kRomMagicOffset);
}

std::uint32_t TOVRomEditor::romInformationSize() {
    return tov_readUInt32(kRomInformationSizeOffset);
}

std::uint32_t TOVRomEditor::romDataSize() {
    return tov_readUInt32(kRomDataSizeOffset);
}

std::uint32_t TOVRomEditor::printerCount() {
    return tov_readUInt32(kRomPrinterCountOffset);
}

std::optional<std::vector<std::string>> TOVRomEditor::printerNames() {
    const std::uint32_t count = printerCount();
    // A count of 0 gives none, not an empty list.
    if (count == 0) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::array<std::uint8_t, kRomNameSlotSize> slot{};
        // Slots that fail to read or hold invalid UTF-8 are skipped, so a list index need not
        // equal the slot number.
        if (auto name = tov_readText(kRomFirstNameOffset + kRomNameSlotSize * i, slot)) {
            names.push_back(std::move(*name));
        }
    }
    return names;
}

std::optional<std::string> TOVRomEditor::romVersion() {
    std::array<std::uint8_t, kRomVersionSlotSize> slot{};
    // The offset is relative to the end of the name slots, so this reader and the next three
    // depend on printerCount being right.
    return tov_readText(romNamesEnd(printerCount()) + kRomVersionAfterNames, slot);
}

bool TOVRomEditor::isPD() {
    std::array<std::uint8_t, 1> flag{};
    tov_readSlot(romNamesEnd(printerCount()) + kRomPDFlagAfterNames, flag);
    // Nonzero means true. A failed read leaves the zeroed byte, so failure reads as false.
    return flag[0] != 0;
}

std::uint32_t TOVRomEditor::flushTime() {
    return tov_readUInt32(romNamesEnd(printerCount()) + kRomFlushTimeAfterNames);
}

std::uint32_t TOVRomEditor::productID() {
    return tov_readUInt32(romNamesEnd(printerCount()) + kRomProductIDAfterNames);
}

std::optional<std::vector<std::uint8_t>> TOVRomEditor::readRomDataWithOffset(std::uint64_t offset,
                                                                             long length) {
    const std::optional<std::uint64_t> total = fileLength();
    if (!total) {
        return std::nullopt;
    }
    // With a 64-byte file, offset 60 and length 16 give 4 bytes. An offset at or past 64, or a
    // length of 0 or below, gives an empty result.
    const std::uint64_t available = offset < *total ? *total - offset : 0;
    const std::uint64_t wanted = length > 0 ? std::min(static_cast<std::uint64_t>(length), available) : 0;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(wanted));
    // fileLength gave a value, which happens only with a handle, so tovRomHandle_ is set here.
    const ReadOutcome outcome = tovRomHandle_->readAt(offset, bytes);
    if (outcome.error != 0) {
        tov_noteReadFailure(outcome.error, offset);
        return std::nullopt;
    }
    bytes.resize(outcome.bytesRead);
    return bytes;
}

std::optional<std::uint64_t> TOVRomEditor::fileLength() {
    if (!tovRomHandle_) {
        return std::nullopt;
    }
    const LengthOutcome outcome = tovRomHandle_->length();
    if (outcome.error != 0) {
        tov_noteReadFailure(outcome.error, 0);
        return std::nullopt;
    }
    return outcome.length;
}

std::optional<std::vector<std::string>> TOVRomEditor::romPathArray(const std::filesystem::path& dataFolder) {
    // This is none when the listing carries no paths. romPath and romPathWithIdentifier rely on
    // its order.
    return listRomFiles(dataFolder).paths;
}

std::optional<std::string> TOVRomEditor::romPath(const std::filesystem::path& dataFolder) {
    const std::optional<std::vector<std::string>> paths = romPathArray(dataFolder);
    // An empty list and a failed listing both give none.
    if (!paths || paths->empty()) {
        return std::nullopt;
    }
    return paths->front();
}

std::optional<std::string> TOVRomEditor::romPathWithIdentifier(const std::filesystem::path& dataFolder,
                                                               const std::string& identifier) {
    const std::optional<std::vector<std::string>> paths = romPathArray(dataFolder);
    if (!paths) {
        return std::nullopt;
    }
    return firstPathWithIdentifier(*paths, identifier);
}

bool TOVRomEditor::tov_readSlot(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    // Zero-filling first leaves 0 in the bytes the read doesn't reach, past the end of a short
    // file.
    std::ranges::fill(buffer, std::uint8_t{0});
    if (!tovRomHandle_) {
        return false;
    }
    const ReadOutcome outcome = tovRomHandle_->readAt(offset, buffer);
    if (outcome.error != 0) {
        std::ranges::fill(buffer, std::uint8_t{0});
        tov_noteReadFailure(outcome.error, offset);
        return false;
    }
    return true;
}

std::uint32_t TOVRomEditor::tov_readUInt32(std::uint64_t offset) {
    std::array<std::uint8_t, 4> bytes{};
    tov_readSlot(offset, bytes);
    // Little-endian: 0x2C 0x01 0x00 0x00 gives 300. A failed read gives 0.
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8U) |
           (static_cast<std::uint32_t>(bytes[2]) << 16U) | (static_cast<std::uint32_t>(bytes[3]) << 24U);
}

std::optional<std::string> TOVRomEditor::tov_readText(std::uint64_t offset, std::span<std::uint8_t> slot) {
    if (!tov_readSlot(offset, slot)) {
        return std::nullopt;
    }
    const auto end = std::ranges::find(slot, std::uint8_t{0});
    // The text stops at the first NUL. A slot with no NUL is taken whole.
    std::string text(slot.begin(), end);
    if (!isValidUtf8(text)) {
        return std::nullopt;
    }
    return text;
}

void TOVRomEditor::tov_noteReadFailure(int error, std::uint64_t offset) {
    // Only the first failure is kept, so readFailure shows where reading first went wrong.
    if (!readFailure_) {
        readFailure_ = ReadFailure{error, offset};
    }
}

} // namespace tov

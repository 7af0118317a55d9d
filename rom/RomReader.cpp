/*
 * Reads a ROM data file's header fields and raw bytes through one FileHandle opened at
 * construction. Fixed fields sit at constant offsets. The version, PD flag, flush time and product
 * ID are placed after the name slots, so their readers read the printer count first. Every I/O
 * error reaches noteReadFailure.
 */
#include "RomReader.h"

#include "RomFileList.h"
#include "RomFormat.h"
#include "text/Utf8.h"

#include <algorithm>
#include <limits>

namespace tov {

RomReader::RomReader(const std::string& romPath) {
    // On failure openForReading stores the errno in openError_ and handle_ stays empty, so every
    // later read takes its no-handle path.
    handle_ = FileHandle::openForReading(romPath, &openError_);
}

std::optional<std::vector<std::uint8_t>> RomReader::romData() {
    const std::optional<std::uint64_t> length = fileLength();
    if (!length) {
        return std::nullopt;
    }
    // readAt takes a long, so a longer file is capped at its maximum rather than cast to a
    // negative length, which readAt would turn into 0 bytes.
    const auto longMax = static_cast<std::uint64_t>(std::numeric_limits<long>::max());
    return readAt(0, static_cast<long>(std::min(*length, longMax)));
}

std::uint32_t RomReader::romSize() {
    // No handle or a failed length query gives 0. A length of 2^32 + 16 bytes reads as 16.
    return static_cast<std::uint32_t>(fileLength().value_or(0));
}

std::uint32_t RomReader::magicNumber() {
    return readUInt32(kRomMagicOffset);
}

std::uint32_t RomReader::romInformationSize() {
    return readUInt32(kRomInformationSizeOffset);
}

std::uint32_t RomReader::romDataSize() {
    return readUInt32(kRomDataSizeOffset);
}

std::uint32_t RomReader::printerCount() {
    return readUInt32(kRomPrinterCountOffset);
}

std::optional<std::vector<std::string>> RomReader::printerNames() {
    const std::uint32_t count = printerCount();
    if (count == 0) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::array<std::uint8_t, kRomNameSlotSize> slot{};
        // A slot that fails to read or isn't valid UTF-8 is left out, so a name's index in the
        // result need not equal its slot number.
        if (auto name = readText(kRomFirstNameOffset + kRomNameSlotSize * i, slot)) {
            names.push_back(std::move(*name));
        }
    }
    return names;
}

std::optional<std::string> RomReader::romVersion() {
    std::array<std::uint8_t, kRomVersionSlotSize> slot{};
    // The offset depends on printerCount, so a wrong count moves this reader and the three below
    // to other bytes.
    return readText(romNamesEnd(printerCount()) + kRomVersionAfterNames, slot);
}

bool RomReader::isPD() {
    std::array<std::uint8_t, 1> flag{};
    readSlot(romNamesEnd(printerCount()) + kRomPDFlagAfterNames, flag);
    // Any nonzero byte means true. A failed read leaves the byte 0, so failure reads as false.
    return flag[0] != 0;
}

std::uint32_t RomReader::flushTime() {
    return readUInt32(romNamesEnd(printerCount()) + kRomFlushTimeAfterNames);
}

std::uint32_t RomReader::productID() {
    return readUInt32(romNamesEnd(printerCount()) + kRomProductIDAfterNames);
}

std::optional<std::vector<std::uint8_t>> RomReader::readAt(std::uint64_t offset, long length) {
    const std::optional<std::uint64_t> total = fileLength();
    if (!total) {
        return std::nullopt;
    }
    // With a 100-byte file, offset 90 and length 32 give 10 bytes, offset 120 gives 0, and a
    // length of 0 or below gives 0.
    const std::uint64_t available = offset < *total ? *total - offset : 0;
    const std::uint64_t wanted = length > 0 ? std::min(static_cast<std::uint64_t>(length), available) : 0;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(wanted));
    const std::optional<std::size_t> read = readInto(offset, bytes);
    if (!read) {
        return std::nullopt;
    }
    bytes.resize(*read);
    return bytes;
}

std::optional<std::size_t> RomReader::readInto(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    if (!handle_) {
        return std::nullopt;
    }
    const ReadOutcome outcome = handle_->readAt(offset, buffer);
    if (outcome.error != 0) {
        noteReadFailure(outcome.error, offset);
        return std::nullopt;
    }
    return outcome.bytesRead;
}

std::optional<std::uint64_t> RomReader::fileLength() {
    if (!handle_) {
        return std::nullopt;
    }
    const LengthOutcome outcome = handle_->length();
    if (outcome.error != 0) {
        noteReadFailure(outcome.error, 0);
        return std::nullopt;
    }
    return outcome.length;
}

bool RomReader::readSlot(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    // Zeroing first is what leaves 0 in every byte the handle does not fill, past the end of a
    // short file.
    std::ranges::fill(buffer, std::uint8_t{0});
    if (!handle_) {
        return false;
    }
    const ReadOutcome outcome = handle_->readAt(offset, buffer);
    if (outcome.error != 0) {
        std::ranges::fill(buffer, std::uint8_t{0});
        noteReadFailure(outcome.error, offset);
        return false;
    }
    return true;
}

std::uint32_t RomReader::readUInt32(std::uint64_t offset) {
    std::array<std::uint8_t, 4> bytes{};
    readSlot(offset, bytes);
    // Little-endian: 0x10 0x27 0x00 0x00 gives 0x2710 = 10000. The result of readSlot can be
    // ignored because a failed read leaves all four bytes 0.
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8U) |
           (static_cast<std::uint32_t>(bytes[2]) << 16U) | (static_cast<std::uint32_t>(bytes[3]) << 24U);
}

std::optional<std::string> RomReader::readText(std::uint64_t offset, std::span<std::uint8_t> slot) {
    if (!readSlot(offset, slot)) {
        return std::nullopt;
    }
    const auto end = std::ranges::find(slot, std::uint8_t{0});
    // The text ends at the first NUL. A slot with no NUL is taken whole, so a full 8-byte version
    // slot gives 8 characters.
    std::string text(slot.begin(), end);
    if (!isValidUtf8(text)) {
        return std::nullopt;
    }
    return text;
}

void RomReader::noteReadFailure(int error, std::uint64_t offset) {
    // Later failures are dropped, so readFailure points at the first one.
    if (!readFailure_) {
        readFailure_ = ReadFailure{error, offset};
    }
}

} // namespace tov

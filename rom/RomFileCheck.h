#pragma once

#include "RomFile.h"

#include <memory>
#include <optional>
#include <string>

namespace tov {

// Which check turned a ROM data file away.
enum class RomCheckFailure {
    None,
    NoPath,
    CannotOpen,
    ReadError,
    MagicNumber,
    DataSize,
    PrinterCount,
    FileLength,
    InformationSize,
    PrinterNames,
};

// The verdict of the file check: a filled model, or the failure and its reason in words.
struct RomCheckResult {
    std::shared_ptr<RomFile> model;
    RomCheckFailure failure = RomCheckFailure::None;
    std::string reason;

    [[nodiscard]] bool passed() const { return model != nullptr; }
    // The file couldn't be opened or read, as opposed to holding a bad header.
    [[nodiscard]] bool unreadable() const {
        return failure == RomCheckFailure::CannotOpen || failure == RomCheckFailure::ReadError;
    }
};

// Checks a ROM data file and reads its header into a model. The checks run in this order and the
// first failure decides: the file opens and reads without an I/O error; the magic number is
// 0x2495; the data size is not 0; the printer count is not 0; the file length equals information
// size + data size (no 32-bit wrap); the information size equals 36 + 32 x printer count (before
// any name is read, so that a damaged count is never walked); every name slot is valid UTF-8.
// The version, PD flag, flush time and product ID are not checked; a stored flush time of 0
// becomes 150 seconds. Only header fields are read, never the whole file. Nothing is thrown.
[[nodiscard]] RomCheckResult checkRomFile(const std::optional<std::string>& path) noexcept;

// The checked model of a ROM data file, or nullptr when it fails the check.
[[nodiscard]] std::shared_ptr<RomFile> romModelWithRomPath(const std::optional<std::string>& path);

} // namespace tov

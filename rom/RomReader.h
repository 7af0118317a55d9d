#pragma once

#include "FileHandle.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tov {

// A read that failed with an I/O error: its errno and the offset it started at.
struct ReadFailure {
    int error = 0;
    std::uint64_t offset = 0;
};

// Reads the fields of one ROM data file straight from the file. Every reader positions its own
// read, so they may be called in any order. A file that can't be opened gives an editor without
// a handle, whose readers give 0, false or none. Bytes past the end of a short file read as 0.
// An editor belongs to one thread at a time.
class RomReader {
public:
    explicit RomReader(const std::string& romPath);

    [[nodiscard]] const std::shared_ptr<FileHandle>& handle() const { return handle_; }
    void setHandle(std::shared_ptr<FileHandle> handle) { handle_ = std::move(handle); }

    // The whole file, header included. Holds all of it in memory: for streaming use
    // readInto.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> romData();
    // The file's length, low 32 bits; 0 without a handle. Taken from the file system.
    [[nodiscard]] std::uint32_t romSize();

    [[nodiscard]] std::uint32_t magicNumber();
    [[nodiscard]] std::uint32_t romInformationSize();
    [[nodiscard]] std::uint32_t romDataSize();
    [[nodiscard]] std::uint32_t printerCount();
    // The names of the slots that hold valid UTF-8, in slot order; none when the count is 0.
    [[nodiscard]] std::optional<std::vector<std::string>> printerNames();
    // None without a handle, after a read error, or when the slot isn't valid UTF-8.
    [[nodiscard]] std::optional<std::string> romVersion();
    [[nodiscard]] bool isPD();
    // As stored: 0 stays 0.
    [[nodiscard]] std::uint32_t flushTime();
    [[nodiscard]] std::uint32_t productID();

    // Up to length bytes from offset; empty at or past the end of the file. None without a
    // handle or when the read fails with an I/O error (see readFailure).
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> readAt(std::uint64_t offset, long length);
    // Fills the buffer from its start with the bytes from offset on, as far as the file goes,
    // without a copy of its own: the count read, 0 at or past the end of the file. None without
    // a handle or when the read fails with an I/O error (see readFailure).
    [[nodiscard]] std::optional<std::size_t> readInto(std::uint64_t offset, std::span<std::uint8_t> buffer);

    // The file's full length, none without a handle or when the file system can't tell.
    [[nodiscard]] std::optional<std::uint64_t> fileLength();
    // errno of the failed opening; 0 when the file was opened.
    [[nodiscard]] int openError() const { return openError_; }
    // The first read of this editor that failed with an I/O error, if any.
    [[nodiscard]] const std::optional<ReadFailure>& readFailure() const { return readFailure_; }

private:
    // Fills the buffer from offset with what the file holds there, zeros elsewhere. False without
    // a handle or on an I/O error, when the buffer is all zeros.
    bool readSlot(std::uint64_t offset, std::span<std::uint8_t> buffer);
    std::uint32_t readUInt32(std::uint64_t offset);
    std::optional<std::string> readText(std::uint64_t offset, std::span<std::uint8_t> slot);
    void noteReadFailure(int error, std::uint64_t offset);

    std::shared_ptr<FileHandle> handle_;
    int openError_ = 0;
    std::optional<ReadFailure> readFailure_;
};

} // namespace tov

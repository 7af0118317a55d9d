#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tov {

// Result of a positioned read: the bytes read (fewer than asked at the end of the file) and
// the errno of a failed read (0 when the read worked).
struct ReadOutcome {
    std::size_t bytesRead = 0;
    int error = 0;
};

// Result of asking a file for its length; error is the errno when that failed.
struct LengthOutcome {
    std::uint64_t length = 0;
    int error = 0;
};

// A read-only file descriptor, closed when the handle goes away.
class FileHandle {
public:
    // The handle of the opened file, or nullptr with the errno in *error.
    [[nodiscard]] static std::shared_ptr<FileHandle> openForReading(const std::string& path, int* error);

    explicit FileHandle(int fd) : fd_(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    // Reads into the buffer from the given offset without moving a shared file position;
    // stops early only at the end of the file or on an error.
    [[nodiscard]] ReadOutcome readAt(std::uint64_t offset, std::span<std::uint8_t> into) const;

    // The file's length as the file system tells it; no byte of the file is read.
    [[nodiscard]] LengthOutcome length() const;

private:
    int fd_;
};

} // namespace tov

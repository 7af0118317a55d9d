/*
 * Wraps a read-only descriptor shared through shared_ptr. Reads use pread at explicit offsets, so
 * users of one handle never share a file position. length comes from fstat.
 */
#include "FileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace tov {

std::shared_ptr<FileHandle> FileHandle::openForReading(const std::string& path, int* error) {
    // O_NONBLOCK: a FIFO named like a ROM file must not block the opening; it has no bytes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (error != nullptr) {
            *error = errno;
        }
        return nullptr;
    }
    return std::make_shared<FileHandle>(fd);
}

FileHandle::~FileHandle() {
    ::close(fd_);
}

ReadOutcome FileHandle::readAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
    ReadOutcome outcome;
    constexpr auto maxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    while (outcome.bytesRead < into.size()) {
        const std::uint64_t position = offset + outcome.bytesRead;
        // position < offset means offset + bytesRead wrapped past 2^64, and a position above
        // off_t's maximum cannot be passed to pread; both end the read as at end of file.
        if (position < offset || position > maxOffset) {
            break; // beyond any file's end
        }
        const ssize_t got = ::pread(fd_, into.data() + outcome.bytesRead, into.size() - outcome.bytesRead,
                                    static_cast<off_t>(position));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN) {
                // EAGAIN ends the read with no error, just as an empty file would.
                break; // a FIFO without a writer: nothing to read
            }
            outcome.error = errno;
            break;
        }
        // Zero bytes is end of file; the outcome reports the bytes read so far, with error 0.
        if (got == 0) {
            break;
        }
        outcome.bytesRead += static_cast<std::size_t>(got);
    }
    return outcome;
}

LengthOutcome FileHandle::length() const {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        return LengthOutcome{0, errno};
    }
    // A negative size counts as zero.
    return LengthOutcome{status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0, 0};
}

} // namespace tov

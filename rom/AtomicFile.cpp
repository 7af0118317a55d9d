/*
 * Writes a file atomically. create opens a fresh temporary beside the target, write appends bytes
 * to it, and commit syncs, closes and renames it over the target. The destructor closes a
 * descriptor that is still open and deletes the temporary unless the rename succeeded, so dropping
 * the object after any failure cleans up.
 */
#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace tov {

namespace {

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

// The temporary name: hidden and not ending in ".dat", so that no listing of ROM data files
// ever takes it for one.
std::string temporaryName(const std::string& target, int attempt) {
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // For example, target "roms/a.dat" at attempt 0 in process 1234 becomes
    // "roms/.a.dat.tmp-1234-0".
    return folder + "." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

} // namespace

std::unique_ptr<AtomicFile> AtomicFile::create(const std::string& target, std::string& error) {
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string temporary = temporaryName(target, attempt);
        // O_EXCL never opens an existing file, so a leftover temporary moves on to the next
        // attempt number instead of being overwritten.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return std::unique_ptr<AtomicFile>(new AtomicFile(target, std::move(temporary), fd));
        }
        if (errno != EEXIST) {
            error = "cannot create a file beside " + target + ": " + errnoText(errno);
            return nullptr;
        }
    }
    error = "cannot create a file beside " + target + ": every temporary name is taken";
    return nullptr;
}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!committed_) {
        ::unlink(temporary_.c_str());
    }
}

bool AtomicFile::write(std::span<const std::uint8_t> bytes, std::string& error) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = "cannot write " + target_ + ": " + errnoText(errno);
            return false;
        }
        // A short write leaves the rest of the span for the next pass.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

bool AtomicFile::commit(std::string& error) {
    // Syncing before the rename keeps the target from naming a file whose bytes are not yet on
    // disk.
    if (::fsync(fd_) != 0) {
        error = "cannot write " + target_ + ": " + errnoText(errno);
        return false;
    }
    const int closed = ::close(fd_);
    // The descriptor counts as closed even when close fails, so the destructor does not close it a
    // second time.
    fd_ = -1;
    if (closed != 0) {
        error = "cannot write " + target_ + ": " + errnoText(errno);
        return false;
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = "cannot write " + target_ + ": " + errnoText(errno);
        return false;
    }
    committed_ = true;
    return true;
}

} // namespace tov

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tov {

// A file written under a temporary name in the target's folder and renamed onto the target
// only when complete, so a failed write leaves nothing behind and never a half file.
class AtomicFile {
public:
    // The open temporary file, or nullptr with the reason.
    [[nodiscard]] static std::unique_ptr<AtomicFile> create(const std::string& target, std::string& error);

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Removes the temporary file unless it was committed.
    ~AtomicFile();

    [[nodiscard]] bool write(std::span<const std::uint8_t> bytes, std::string& error);
    // Flushes the file to disk and renames it onto the target.
    [[nodiscard]] bool commit(std::string& error);

private:
    AtomicFile(std::string target, std::string temporary, int fd)
        : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

    std::string target_;
    std::string temporary_;
    int fd_;
    bool committed_ = false;
};

} // namespace tov

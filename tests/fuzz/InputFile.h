#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace tov::fuzz {

// A file that holds each input in turn, rewritten in place: a file truncated to nothing and
// written again is flushed to disk at its close on ext4, which would slow the fuzzer down a
// hundredfold. Other names may be hard links to it.
class InputFile {
public:
    explicit InputFile(std::filesystem::path path);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    void write(std::span<const std::uint8_t> bytes) const;

private:
    std::filesystem::path path_;
    int fd_;
};

} // namespace tov::fuzz

#pragma once

#include "FileHandle.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tov {

// The firmware image to be written behind a header, delivered piece by piece so that a large
// image is never held whole.
class RomDataSource {
public:
    virtual ~RomDataSource() = default;

    [[nodiscard]] virtual std::uint64_t size() const = 0;
    // Fills the buffer with the next bytes; false with the reason when that fails.
    [[nodiscard]] virtual bool read(std::span<std::uint8_t> into, std::string& error) = 0;
};

// Pseudo-random bytes that depend only on the seed and their position.
class SeededRomData final : public RomDataSource {
public:
    SeededRomData(std::uint64_t size, std::uint64_t seed) : size_(size), seed_(seed) {}

    [[nodiscard]] std::uint64_t size() const override { return size_; }
    [[nodiscard]] bool read(std::span<std::uint8_t> into, std::string& error) override;

    // The byte at a position of the image.
    [[nodiscard]] static std::uint8_t byteAt(std::uint64_t seed, std::uint64_t position);

private:
    std::uint64_t size_;
    std::uint64_t seed_;
    std::uint64_t position_ = 0;
};

// The bytes of a file, read from its start.
class FileRomData final : public RomDataSource {
public:
    // The source, or nullptr with the reason when the file can't be opened.
    [[nodiscard]] static std::unique_ptr<FileRomData> open(const std::string& path, std::string& error);

    [[nodiscard]] std::uint64_t size() const override { return size_; }
    [[nodiscard]] bool read(std::span<std::uint8_t> into, std::string& error) override;

private:
    FileRomData(std::string path, std::shared_ptr<FileHandle> handle, std::uint64_t size)
        : path_(std::move(path)), handle_(std::move(handle)), size_(size) {}

    std::string path_;
    std::shared_ptr<FileHandle> handle_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
};

} // namespace tov

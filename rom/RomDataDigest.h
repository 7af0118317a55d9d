#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tov {

struct RomDataDigest {
    std::uint64_t bytes = 0;
    std::string sha256; // lower-case hex
};

// Size and SHA-256 of what a host sends of a ROM data file: the bytes from the end of its
// header to the end of the file. None when the file can't be read.
[[nodiscard]] std::optional<RomDataDigest> romDataRegionDigest(const std::filesystem::path& romFile);

} // namespace tov

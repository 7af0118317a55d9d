#pragma once

#include "rom/RomHeader.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tov::testing {

using Bytes = std::vector<std::uint8_t>;

// A header for one printer that the file check accepts once data of its data size follows.
[[nodiscard]] RomHeader sampleHeader(std::uint32_t dataSize = 64);

// The header's bytes followed by dataSize seeded data bytes.
[[nodiscard]] Bytes romFileBytes(const RomHeader& header, std::uint64_t seed = 1);

void putUInt32(Bytes& bytes, std::size_t offset, std::uint32_t value);
void putBytes(Bytes& bytes, std::size_t offset, const Bytes& slot);

void writeFile(const std::filesystem::path& path, const Bytes& bytes);
[[nodiscard]] Bytes readFile(const std::filesystem::path& path);

// Writes a valid ROM data file through the library's writer (parent folders made as needed).
void writeRomFixture(const std::filesystem::path& path, const RomHeader& header, std::uint64_t seed = 1);

} // namespace tov::testing

#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tov {

// A plain loop of 4096-byte writes through the link to a printer already in flush mode: the
// seconds it took to send romBytes, none when a write failed. With a ROM file the blocks are
// read from its data region as the stage reads them; without, one buffer is sent over and over.
[[nodiscard]] std::optional<double> runLinkLoop(std::uint64_t romBytes,
                                                const std::optional<std::filesystem::path>& romFile);

} // namespace tov

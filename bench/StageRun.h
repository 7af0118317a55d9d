#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tov {

// Runs the real wizard on a printer already in flush mode, from Start until the send bar
// reaches 100, then closes it: the seconds that took, none when the sending failed.
[[nodiscard]] std::optional<double> runSendingStage(const std::filesystem::path& dataFolder,
                                                    std::uint64_t romBytes);

} // namespace tov

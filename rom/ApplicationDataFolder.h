#pragma once

#include <filesystem>
#include <optional>

namespace tov {

// The folder "Data" beside the running executable (symbolic links resolved); none when the
// executable's path can't be found.
[[nodiscard]] std::optional<std::filesystem::path> applicationDataFolder();

} // namespace tov

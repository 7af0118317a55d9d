/*
 * Finds the data folder from the kernel's link to the running executable; for example,
 * /opt/tov/app gives /opt/tov/Data.
 */
#include "ApplicationDataFolder.h"

#include <system_error>

namespace tov {

std::optional<std::filesystem::path> applicationDataFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe", error);
    if (error) {
        return std::nullopt;
    }
    return executable.parent_path() / "Data";
}

} // namespace tov

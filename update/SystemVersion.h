#pragma once

#include <optional>
#include <string_view>

namespace tov {

// A major.minor.patch version of the operating system.
struct SystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// The oldest Linux kernel that our USB library (libusb 1.0.26) supports.
inline constexpr SystemVersion kOldestSupportedSystem{2, 6, 32};

// A kernel release such as "6.1.0-18-amd64" or "5.10" (patch 0); nothing when it does not
// begin with major.minor.
[[nodiscard]] std::optional<SystemVersion> parseKernelRelease(std::string_view release);

// The release of the running kernel, or nothing when it cannot be had.
[[nodiscard]] std::optional<SystemVersion> runningKernelVersion();

// Whether the version is the oldest supported one or later; an unknown version is not.
[[nodiscard]] bool isSupportedSystemVersion(const std::optional<SystemVersion>& version,
                                            const SystemVersion& oldest);

} // namespace tov

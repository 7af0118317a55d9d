/*
 * Lowers CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH in the calling thread's effective set for a
 * guard's lifetime through raw capget and capset, and raises them again when the guard ends.
 */
#include "FileAccessOverride.h"

#include <cstdint>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tov::testing {

namespace {

constexpr std::uint32_t kOverrideBits = (1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH);

// Sets or clears the override bits in the calling thread's effective capabilities.
bool setOverride(bool enabled) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    // Both bits lie in the first 32-bit word, so only data[0] changes. Raising adds back only bits
    // that are also permitted.
    data[0].effective = enabled ? data[0].effective | (data[0].permitted & kOverrideBits)
                                : data[0].effective & ~kOverrideBits;
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

WithoutFileAccessOverride::WithoutFileAccessOverride() : lowered_(setOverride(false)) {
}

// Raises only if lowering succeeded, so a failed capget or capset leaves the capabilities
// untouched.
WithoutFileAccessOverride::~WithoutFileAccessOverride() {
    if (lowered_) {
        (void)setOverride(true);
    }
}

} // namespace tov::testing

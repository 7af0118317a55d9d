#pragma once

namespace tov::testing {

// While it lives, the calling thread does not bypass file permissions even when it runs as root
// (it lowers CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH in its effective set), so that a device
// node without write permission refuses it as it refuses an ordinary user.
class WithoutFileAccessOverride {
public:
    WithoutFileAccessOverride();
    WithoutFileAccessOverride(const WithoutFileAccessOverride&) = delete;
    WithoutFileAccessOverride& operator=(const WithoutFileAccessOverride&) = delete;
    ~WithoutFileAccessOverride();

private:
    bool lowered_ = false;
};

} // namespace tov::testing

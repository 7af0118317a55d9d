#include "link/TOVDeviceModel.h"

namespace tov {

bool TOVDeviceModel::isZAVIPrinter() const {
    return tovCMDString_ && tovCMDString_->find("ZAVI") != std::string::npos;
}

std::optional<std::string>
TOVDeviceModel::versionIdentifierWithDeviceVersion(const std::optional<std::string>& version) {
    if (!version || version->empty()) {
        return std::nullopt;
    }
    // Step back over UTF-8 continuation bytes so that a last character of several bytes stays whole.
    std::size_t start = version->size() - 1;
    while (start > 0 && (static_cast<unsigned char>((*version)[start]) & 0xC0U) == 0x80U) {
        --start;
    }
    return version->substr(start);
}

} // namespace tov

/*
 * Implements the record's two queries: a case-sensitive substring search of the command-set text,
 * and the last character of a version text.
 */
#include "link/TOVDeviceModel.h"

#include "text/Utf8.h"

namespace tov {

bool TOVDeviceModel::isZAVIPrinter() const {
    return tovCMDString_ && tovCMDString_->find("ZAVI") != std::string::npos;
}

std::optional<std::string>
TOVDeviceModel::versionIdentifierWithDeviceVersion(const std::optional<std::string>& version) {
    if (!version || version->empty()) {
        return std::nullopt;
    }
    return std::string(lastCharacter(*version));
}

} // namespace tov

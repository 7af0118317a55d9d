#include "link/DeviceId.h"

#include "text/Utf8.h"

namespace tov {

bool DeviceId::takesXmlCommand() const {
    return commandSet_ && commandSet_->find("ZAVI") != std::string::npos;
}

std::optional<std::string>
versionIdentifier(const std::optional<std::string>& version) {
    if (!version || version->empty()) {
        return std::nullopt;
    }
    return std::string(lastCharacter(*version));
}

} // namespace tov

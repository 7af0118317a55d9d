#include "link/DeviceId.h"

namespace tov {

bool DeviceId::takesXmlCommand() const {
    return commandSet_ && commandSet_->find("ZAVI") != std::string::npos;
}

} // namespace tov

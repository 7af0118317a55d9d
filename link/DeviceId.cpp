/*
 * Derives facts from the device ID's fields and refills all of them at once from a new text.
 */
#include "link/DeviceId.h"

#include "link/DeviceIdText.h"

namespace tov {

bool DeviceId::takesXmlCommand() const {
    // A plain substring search, so "ZAVI" anywhere in the CMD value counts, even inside a longer
    // name.
    return commandSet_ && commandSet_->find("ZAVI") != std::string::npos;
}

std::optional<unsigned long> DeviceId::statusValue() const {
    if (!statusText_) {
        return std::nullopt;
    }
    return statusValueFromText(*statusText_);
}

bool DeviceId::refill(const std::string& text) {
    std::optional<std::string> model = deviceIdValue(text, "MDL:");
    // Each field is looked up only when the one before it was found, so the first missing field
    // among MDL, VER, STA and DES stops the lookups.
    std::optional<std::string> version = model ? deviceIdValue(text, "VER:") : std::nullopt;
    std::optional<std::string> status = version ? deviceIdValue(text, "STA:") : std::nullopt;
    std::optional<std::string> description = status ? deviceIdValue(text, "DES:") : std::nullopt;
    if (!description) {
        return false;
    }
    // Assigned only after all four fields are found, so a failed refill leaves every member as it
    // was.
    text_ = text;
    version_ = std::move(version);
    model_ = std::move(model);
    description_ = std::move(description);
    statusText_ = std::move(status);
    commandSet_ = deviceIdValue(text, "CMD:");
    return true;
}

} // namespace tov

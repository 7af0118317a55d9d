#pragma once

#include <optional>
#include <string>

namespace tov {

// What the printer said about itself in its last complete device ID, and whether step 1
// found it in normal mode. A plain record; texts are UTF-8.
class TOVDeviceModel {
public:
    [[nodiscard]] bool isNormalMode() const { return isNormalMode_; }
    void setIsNormalMode(bool isNormalMode) { isNormalMode_ = isNormalMode; }

    [[nodiscard]] const std::optional<std::string>& tovDeviceIDString() const { return tovDeviceIDString_; }
    void setTovDeviceIDString(std::optional<std::string> value) { tovDeviceIDString_ = std::move(value); }
    [[nodiscard]] const std::optional<std::string>& tovRomVersion() const { return tovRomVersion_; }
    void setTovRomVersion(std::optional<std::string> value) { tovRomVersion_ = std::move(value); }
    [[nodiscard]] const std::optional<std::string>& tovMDLString() const { return tovMDLString_; }
    void setTovMDLString(std::optional<std::string> value) { tovMDLString_ = std::move(value); }
    [[nodiscard]] const std::optional<std::string>& tovCMDString() const { return tovCMDString_; }
    void setTovCMDString(std::optional<std::string> value) { tovCMDString_ = std::move(value); }
    [[nodiscard]] const std::optional<std::string>& tovDESString() const { return tovDESString_; }
    void setTovDESString(std::optional<std::string> value) { tovDESString_ = std::move(value); }
    [[nodiscard]] const std::optional<std::string>& tovSTAString() const { return tovSTAString_; }
    void setTovSTAString(std::optional<std::string> value) { tovSTAString_ = std::move(value); }

    // The printer takes the XML vendor command: its command sets name "ZAVI" (exact case).
    [[nodiscard]] bool isZAVIPrinter() const;

    // The last character of a version text; none for an absent or empty text.
    [[nodiscard]] static std::optional<std::string>
    versionIdentifierWithDeviceVersion(const std::optional<std::string>& version);

private:
    bool isNormalMode_ = false;
    std::optional<std::string> tovDeviceIDString_;
    std::optional<std::string> tovRomVersion_;
    std::optional<std::string> tovMDLString_;
    std::optional<std::string> tovCMDString_;
    std::optional<std::string> tovDESString_;
    std::optional<std::string> tovSTAString_;
};

} // namespace tov

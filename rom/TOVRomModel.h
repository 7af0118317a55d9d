#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tov {

// The header of one ROM data file that passed the file check. Filled once right after it is
// made, then only read, so it may be handed from thread to thread.
class TOVRomModel {
public:
    [[nodiscard]] const std::optional<std::string>& tovRomPath() const { return tovRomPath_; }
    void setTovRomPath(std::optional<std::string> path) { tovRomPath_ = std::move(path); }

    [[nodiscard]] std::uint32_t tovMagicNumber() const { return tovMagicNumber_; }
    void setTovMagicNumber(std::uint32_t value) { tovMagicNumber_ = value; }

    [[nodiscard]] std::uint32_t tovRomInformationSize() const { return tovRomInformationSize_; }
    void setTovRomInformationSize(std::uint32_t value) { tovRomInformationSize_ = value; }

    [[nodiscard]] std::uint32_t tovRomDataSize() const { return tovRomDataSize_; }
    void setTovRomDataSize(std::uint32_t value) { tovRomDataSize_ = value; }

    [[nodiscard]] std::uint32_t tovPrinterCount() const { return tovPrinterCount_; }
    void setTovPrinterCount(std::uint32_t value) { tovPrinterCount_ = value; }

    [[nodiscard]] const std::optional<std::vector<std::string>>& tovPrinterNames() const {
        return tovPrinterNames_;
    }
    void setTovPrinterNames(std::optional<std::vector<std::string>> names) {
        tovPrinterNames_ = std::move(names);
    }

    [[nodiscard]] const std::optional<std::string>& tovRomVersion() const { return tovRomVersion_; }
    void setTovRomVersion(std::optional<std::string> version) { tovRomVersion_ = std::move(version); }

    [[nodiscard]] bool tovIsPD() const { return tovIsPD_; }
    void setTovIsPD(bool value) { tovIsPD_ = value; }

    [[nodiscard]] std::uint32_t tovFlushTime() const { return tovFlushTime_; }
    void setTovFlushTime(std::uint32_t seconds) { tovFlushTime_ = seconds; }

    [[nodiscard]] std::uint32_t tovProductID() const { return tovProductID_; }
    void setTovProductID(std::uint32_t value) { tovProductID_ = value; }

    // The version identifier: the last character of a version, none for no or an empty version.
    [[nodiscard]] static std::optional<std::string>
    versionIdentifierWithRomVersion(const std::optional<std::string>& romVersion);

private:
    std::optional<std::string> tovRomPath_;
    std::uint32_t tovMagicNumber_ = 0;
    std::uint32_t tovRomInformationSize_ = 0;
    std::uint32_t tovRomDataSize_ = 0;
    std::uint32_t tovPrinterCount_ = 0;
    std::optional<std::vector<std::string>> tovPrinterNames_;
    std::optional<std::string> tovRomVersion_;
    bool tovIsPD_ = false;
    std::uint32_t tovFlushTime_ = 0;
    std::uint32_t tovProductID_ = 0;
};

} // namespace tov

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tov {

// The header of one ROM data file that passed the file check. Filled once right after it is
// made, then only read, so it may be handed from thread to thread.
class RomFile {
public:
    [[nodiscard]] const std::optional<std::string>& path() const { return path_; }
    void setPath(std::optional<std::string> path) { path_ = std::move(path); }

    [[nodiscard]] std::uint32_t magicNumber() const { return magicNumber_; }
    void setMagicNumber(std::uint32_t value) { magicNumber_ = value; }

    [[nodiscard]] std::uint32_t informationSize() const { return informationSize_; }
    void setInformationSize(std::uint32_t value) { informationSize_ = value; }

    [[nodiscard]] std::uint32_t dataSize() const { return dataSize_; }
    void setDataSize(std::uint32_t value) { dataSize_ = value; }

    [[nodiscard]] std::uint32_t printerCount() const { return printerCount_; }
    void setPrinterCount(std::uint32_t value) { printerCount_ = value; }

    [[nodiscard]] const std::optional<std::vector<std::string>>& printerNames() const {
        return printerNames_;
    }
    void setPrinterNames(std::optional<std::vector<std::string>> names) {
        printerNames_ = std::move(names);
    }

    [[nodiscard]] const std::optional<std::string>& version() const { return version_; }
    void setVersion(std::optional<std::string> version) { version_ = std::move(version); }

    [[nodiscard]] bool isPD() const { return isPD_; }
    void setIsPD(bool value) { isPD_ = value; }

    [[nodiscard]] std::uint32_t flushTime() const { return flushTime_; }
    void setFlushTime(std::uint32_t seconds) { flushTime_ = seconds; }

    [[nodiscard]] std::uint32_t productId() const { return productId_; }
    void setProductId(std::uint32_t value) { productId_ = value; }

    // The version identifier: the last character of a version, none for no or an empty version.
    [[nodiscard]] static std::optional<std::string>
    versionIdentifier(const std::optional<std::string>& romVersion);

private:
    std::optional<std::string> path_;
    std::uint32_t magicNumber_ = 0;
    std::uint32_t informationSize_ = 0;
    std::uint32_t dataSize_ = 0;
    std::uint32_t printerCount_ = 0;
    std::optional<std::vector<std::string>> printerNames_;
    std::optional<std::string> version_;
    bool isPD_ = false;
    std::uint32_t flushTime_ = 0;
    std::uint32_t productId_ = 0;
};

} // namespace tov

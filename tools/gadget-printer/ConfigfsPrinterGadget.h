#pragma once

#include "GadgetPort.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace tov::gadget {

// The kernel's USB printer function (usb_f_printer), set up through configfs as a gadget with
// one configuration, put on a USB device controller by name; the host's bulk-out bytes are read
// from the function's character device. The gadget is made when the object is and removed
// when it goes.
class ConfigfsPrinterGadget final : public GadgetPort {
public:
    struct Settings {
        std::filesystem::path configfs = "/sys/kernel/config/usb_gadget";
        std::string name = "tov-printer";
        std::string controller = "dummy_udc.0";
        std::uint16_t vendorID = 0;
        std::string product = "Printer";
        std::filesystem::path device = "/dev/g_printer0";
        unsigned queueLength = 10; // bulk-out requests the function keeps queued
    };

    explicit ConfigfsPrinterGadget(Settings settings);
    ConfigfsPrinterGadget(const ConfigfsPrinterGadget&) = delete;
    ConfigfsPrinterGadget& operator=(const ConfigfsPrinterGadget&) = delete;
    ~ConfigfsPrinterGadget() override;

    // False, with the reason in error(), when the gadget could not be made.
    [[nodiscard]] bool create();
    [[nodiscard]] const std::string& error() const { return error_; }

    [[nodiscard]] bool setDeviceIdText(const std::string& text) override;
    [[nodiscard]] bool attach(std::uint16_t productID) override;
    void detach() override;
    [[nodiscard]] std::size_t read(std::span<std::uint8_t> buffer, int timeoutMs) override;

private:
    [[nodiscard]] bool write(const std::filesystem::path& attribute, const std::string& value);
    [[nodiscard]] bool openDevice();
    void closeDevice();
    void remove();

    Settings settings_;
    std::filesystem::path gadget_;
    std::filesystem::path function_;
    std::filesystem::path configuration_;
    std::string error_;
    bool created_ = false;
    bool bound_ = false;
    int fd_ = -1;
};

} // namespace tov::gadget

#pragma once

#include "BuildConfig.h"
#include "link/Clock.h"
#include "link/DeviceId.h"
#include "link/RomMode.h"
#include "link/Status.h"
#include "link/UsbBackend.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tov {

class TOVSendReadUSB;

// Stand-in with the printer link's interface, on the old link, until the narrow USB seam lands.
class PrinterLink {
public:
    PrinterLink(UsbBackend& usb, const Clock& clock, std::uint16_t vendorId = kUsbVendorID);
    ~PrinterLink();
    PrinterLink(const PrinterLink&) = delete;
    PrinterLink& operator=(const PrinterLink&) = delete;

    [[nodiscard]] Status findPrinter(std::uint32_t productId);
    [[nodiscard]] Status open(std::uint32_t productId);
    void close();
    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] Status send(std::span<const std::uint8_t> bytes);
    [[nodiscard]] Status receive(std::span<std::uint8_t> buffer, std::size_t& received);
    [[nodiscard]] std::optional<std::string> readDeviceIdText();
    [[nodiscard]] Status readDeviceId(DeviceId& device);
    [[nodiscard]] std::uint8_t inPipe() const;
    [[nodiscard]] std::uint8_t outPipe() const;

private:
    std::unique_ptr<TOVSendReadUSB> link_;
};

[[nodiscard]] RomMode romModeOf(const DeviceId& device);

} // namespace tov

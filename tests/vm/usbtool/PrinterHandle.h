#pragma once

#include "link/libusb/LibusbOwners.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tov::vm {

// One printer opened straight through libusb, without the link: the printer interface is
// taken from the kernel driver and claimed while the object lives, and the driver gets it
// back when the object goes. A yardstick for what the link does on the same device.
class PrinterHandle {
public:
    // The printer with the given IDs, or the reason why it could not be taken.
    static std::optional<PrinterHandle> open(std::uint16_t vendorID, std::uint16_t productID,
                                             std::string* why);

    PrinterHandle(PrinterHandle&& other) noexcept;
    PrinterHandle& operator=(PrinterHandle&&) = delete;
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;
    ~PrinterHandle();

    [[nodiscard]] bool kernelDriverWasBound() const { return detached_; }
    // The raw GET_DEVICE_ID reply, at most wLength bytes; nothing when the request failed.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> deviceIdReply(std::uint16_t wLength) const;
    // Writes the bytes in bulk transfers of at most `chunk` bytes; the libusb status of the
    // first one that fails, else 0.
    [[nodiscard]] int write(std::span<const std::uint8_t> bytes, std::size_t chunk) const;
    // The same transfers, with up to `depth` of them queued at the host controller at once, as
    // the kernel's printer driver keeps the bus busy while its caller fills the next buffer:
    // the printer sees the same transfers, but a failure is seen only transfers later.
    [[nodiscard]] int writeQueued(std::span<const std::uint8_t> bytes, std::size_t chunk, std::size_t depth) const;

private:
    PrinterHandle(LibusbContextPtr context, LibusbHandlePtr handle);

    LibusbContextPtr context_; // declared first: ends last
    LibusbHandlePtr handle_;
    std::uint8_t interface_ = 0;
    std::uint8_t alternateSetting_ = 0;
    std::uint8_t configuration_ = 1;
    std::uint8_t bulkOut_ = 0;
    bool detached_ = false;
    bool claimed_ = false;
};

} // namespace tov::vm

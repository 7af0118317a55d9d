#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tov::gadget {

// The printer's end of a USB device that a real host sees: its product ID, its device ID
// text, its presence on the bus, and the bytes that the host writes to its bulk-out endpoint.
class GadgetPort {
public:
    GadgetPort() = default;
    GadgetPort(const GadgetPort&) = delete;
    GadgetPort& operator=(const GadgetPort&) = delete;
    virtual ~GadgetPort() = default;

    // The exact reply text to GET_DEVICE_ID, may change while on the bus. False on failure.
    [[nodiscard]] virtual bool setDeviceIdText(const std::string& text) = 0;
    // Comes on the bus under the product ID. False on failure.
    [[nodiscard]] virtual bool attach(std::uint16_t productID) = 0;
    // Leaves the bus; the host sees an unplug.
    virtual void detach() = 0;
    // Waits up to timeoutMs for bulk-out bytes: how many were put into buffer (0: none came).
    // Off the bus it only waits.
    [[nodiscard]] virtual std::size_t read(std::span<std::uint8_t> buffer, int timeoutMs) = 0;
};

} // namespace tov::gadget

#pragma once

#include "link/UsbResult.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tov {

// The setup fields of a control request; its wLength is the size of the data buffer.
struct UsbControlSetup {
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
};

// An open USB device. Destroying it releases every interface it claimed, attaches again each
// kernel driver it detached, and closes the device. Every call blocks its caller until done;
// transfers run on the calling thread. One thread at a time.
class UsbDeviceHandle {
public:
    UsbDeviceHandle() = default;
    UsbDeviceHandle(const UsbDeviceHandle&) = delete;
    UsbDeviceHandle& operator=(const UsbDeviceHandle&) = delete;
    virtual ~UsbDeviceHandle() = default;

    // Whether a kernel driver is bound to the interface.
    [[nodiscard]] virtual UsbResult kernelDriverActive(std::uint8_t interfaceNumber, bool& active) = 0;
    // Takes the interface from its kernel driver, which gets it back when the handle closes.
    // NotFound when no driver is bound.
    [[nodiscard]] virtual UsbResult detachKernelDriver(std::uint8_t interfaceNumber) = 0;
    // Busy while a kernel driver or another program holds the interface. The interface is then
    // in alternate setting 0 unless this handle selects another.
    [[nodiscard]] virtual UsbResult claimInterface(std::uint8_t interfaceNumber) = 0;
    // Sends SET_INTERFACE.
    [[nodiscard]] virtual UsbResult setAlternateSetting(std::uint8_t interfaceNumber,
                                                        std::uint8_t alternateSetting) = 0;
    // The device's bConfigurationValue now; 0 when it is unconfigured.
    [[nodiscard]] virtual UsbResult configurationValue(std::uint8_t& value) = 0;

    // A control request from the device; `transferred` bytes of `data` were filled in.
    [[nodiscard]] virtual UsbResult controlTransferIn(const UsbControlSetup& setup,
                                                      std::span<std::uint8_t> data,
                                                      std::chrono::milliseconds timeout,
                                                      std::size_t& transferred) = 0;
    // One bulk transfer to or from the endpoint (its address); `transferred` tells how many bytes
    // moved, also when the transfer failed part-way.
    [[nodiscard]] virtual UsbResult bulkWrite(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                                              std::chrono::milliseconds timeout,
                                              std::size_t& transferred) = 0;
    [[nodiscard]] virtual UsbResult bulkRead(std::uint8_t endpoint, std::span<std::uint8_t> data,
                                             std::chrono::milliseconds timeout, std::size_t& transferred) = 0;
};

} // namespace tov

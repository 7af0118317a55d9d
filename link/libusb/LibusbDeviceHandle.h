#pragma once

#include "LibusbOwners.h"
#include "link/UsbDeviceHandle.h"

#include <cstdint>
#include <set>

namespace tov {

// A device opened with libusb. Transfers are libusb's synchronous ones, on the calling thread,
// so that none is ever in flight outside a call. Holds its device and so its context.
class LibusbDeviceHandle final : public UsbDeviceHandle {
public:
    LibusbDeviceHandle(LibusbDeviceRef device, LibusbHandlePtr handle);
    ~LibusbDeviceHandle() override;

    [[nodiscard]] UsbResult kernelDriverActive(std::uint8_t interfaceNumber, bool& active) override;
    [[nodiscard]] UsbResult detachKernelDriver(std::uint8_t interfaceNumber) override;
    [[nodiscard]] UsbResult claimInterface(std::uint8_t interfaceNumber) override;
    [[nodiscard]] UsbResult setAlternateSetting(std::uint8_t interfaceNumber,
                                                std::uint8_t alternateSetting) override;
    [[nodiscard]] UsbResult configurationValue(std::uint8_t& value) override;
    [[nodiscard]] UsbResult controlTransferIn(const UsbControlSetup& setup, std::span<std::uint8_t> data,
                                              std::chrono::milliseconds timeout,
                                              std::size_t& transferred) override;
    [[nodiscard]] UsbResult bulkWrite(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                                      std::chrono::milliseconds timeout, std::size_t& transferred) override;
    [[nodiscard]] UsbResult bulkRead(std::uint8_t endpoint, std::span<std::uint8_t> data,
                                     std::chrono::milliseconds timeout, std::size_t& transferred) override;

private:
    [[nodiscard]] UsbResult bulkTransfer(std::uint8_t endpoint, std::span<std::uint8_t> data,
                                         std::chrono::milliseconds timeout, std::size_t& transferred);

    LibusbDeviceRef device_; // declared first: let go after the handle is closed
    LibusbHandlePtr handle_;
    std::set<std::uint8_t> claimed_;
    std::set<std::uint8_t> detached_;
};

} // namespace tov

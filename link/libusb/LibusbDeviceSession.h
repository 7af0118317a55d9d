#pragma once

#include "LibusbOwners.h"
#include "link/UsbPlatform.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>

namespace tov {

// An open device: the libusb handle, the interfaces it claims and the kernel drivers it took them
// from. From the open on it holds every printer interface, so that no other client can take one
// while this client uses the device; closing gives each back and re-attaches the detached drivers.
class LibusbDeviceSession {
public:
    // Opens the device and claims its printer interfaces. A printer interface held by a kernel
    // driver gives kUsbExclusiveAccess, unless `seize`: then the driver is detached (and attached
    // again at close). A claim refused because another program holds the interface gives
    // kUsbExclusiveAccess in both cases.
    [[nodiscard]] static UsbReturn open(const LibusbDeviceRef& device, bool seize,
                                        std::shared_ptr<LibusbDeviceSession>* session);

    LibusbDeviceSession(const LibusbDeviceSession&) = delete;
    LibusbDeviceSession& operator=(const LibusbDeviceSession&) = delete;
    ~LibusbDeviceSession();

    void close();
    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] const LibusbDeviceRef& device() const { return device_; }
    // The configuration that was active at the open. It stays active while the session holds
    // its interfaces, so descriptor look-ups need not read it from the system again.
    [[nodiscard]] const libusb_config_descriptor& configuration() const { return *configuration_; }

    // Claims an interface for an interface open (no-op for one the open already holds) and selects
    // its alternate setting 0, so that the setting the platform reports is the device's.
    [[nodiscard]] UsbReturn claimInterface(std::uint8_t number);
    // Gives back a claim made by claimInterface; the printer interfaces stay held until close.
    void releaseInterface(std::uint8_t number);
    [[nodiscard]] UsbReturn setAlternateSetting(std::uint8_t number, std::uint8_t alternateSetting);
    [[nodiscard]] UsbReturn configurationValue(std::uint8_t* value);
    [[nodiscard]] UsbReturn controlTransfer(UsbControlRequest& request);
    [[nodiscard]] UsbReturn bulkTransfer(std::uint8_t endpointAddress, void* buffer, std::uint32_t size,
                                         unsigned int timeoutMs, std::uint32_t* done);

private:
    enum class ClaimOwner { Device, Interface };

    struct PrivateTag {};

public:
    LibusbDeviceSession(PrivateTag, LibusbDeviceRef device, LibusbHandlePtr handle,
                        LibusbConfigPtr configuration);

private:
    [[nodiscard]] UsbReturn takeInterface(std::uint8_t number, bool seize);
    void releaseEverything();

    LibusbDeviceRef device_;
    LibusbConfigPtr configuration_;
    // Shared while the handle is used, exclusive to close it.
    mutable std::shared_mutex handleMutex_;
    LibusbHandlePtr handle_;
    std::mutex claimsMutex_;
    std::map<std::uint8_t, ClaimOwner> claimed_;
    std::set<std::uint8_t> detached_;
};

} // namespace tov

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tov {

enum class UsbTransferType : std::uint8_t { Control = 0, Isochronous = 1, Bulk = 2, Interrupt = 3 };

// An endpoint descriptor's fields.
struct UsbEndpoint {
    std::uint8_t address = 0;    // bit 7 set: IN (device to host)
    std::uint8_t attributes = 0; // bits 0-1: the transfer type
    std::uint16_t maxPacketSize = 0;
    std::uint8_t interval = 0;

    [[nodiscard]] bool isIn() const { return (address & 0x80U) != 0; }
    [[nodiscard]] UsbTransferType transferType() const {
        return static_cast<UsbTransferType>(attributes & 0x03U);
    }
    friend bool operator==(const UsbEndpoint&, const UsbEndpoint&) = default;
};

// One alternate setting of an interface: an interface descriptor and its endpoints, in
// descriptor order.
struct UsbInterfaceSetting {
    std::uint8_t interfaceNumber = 0;
    std::uint8_t alternateSetting = 0;
    std::uint8_t interfaceClass = 0;
    std::uint8_t interfaceSubClass = 0;
    std::uint8_t interfaceProtocol = 0;
    std::vector<UsbEndpoint> endpoints;

    friend bool operator==(const UsbInterfaceSetting&, const UsbInterfaceSetting&) = default;
};

// A configuration: every alternate setting of every interface, in descriptor order.
struct UsbConfiguration {
    std::uint8_t value = 0; // bConfigurationValue; 0 for an unconfigured device, which has no settings
    std::vector<UsbInterfaceSetting> settings;

    // The setting with these numbers (never by its place in the descriptors); null when there is none.
    [[nodiscard]] const UsbInterfaceSetting* findSetting(std::uint8_t interfaceNumber,
                                                         std::uint8_t alternateSetting) const;

    friend bool operator==(const UsbConfiguration&, const UsbConfiguration&) = default;
};

// What a backend needs to open a device it listed; opaque to everyone else.
class UsbDeviceKey {
public:
    UsbDeviceKey() = default;
    UsbDeviceKey(const UsbDeviceKey&) = delete;
    UsbDeviceKey& operator=(const UsbDeviceKey&) = delete;
    virtual ~UsbDeviceKey() = default;
};

// A device as listed: where it is, who it is and its active configuration.
struct UsbDevice {
    std::uint8_t busNumber = 0;
    std::uint8_t address = 0;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    // None when the configuration could not be read.
    std::optional<UsbConfiguration> activeConfiguration;
    std::shared_ptr<const UsbDeviceKey> key;
};

} // namespace tov

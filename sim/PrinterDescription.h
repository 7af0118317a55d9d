#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tov {

enum class EndpointType : std::uint8_t { Control = 0, Isochronous = 1, Bulk = 2, Interrupt = 3 };

struct EndpointDescription {
    std::uint8_t address = 0; // bit 7 set: IN (device to host)
    EndpointType type = EndpointType::Bulk;
    std::uint16_t maxPacketSize = 512;
    std::uint8_t interval = 0;

    [[nodiscard]] bool isIn() const { return (address & 0x80U) != 0; }
};

struct AlternateSettingDescription {
    std::uint8_t alternateSetting = 0;
    std::uint8_t interfaceClass = 7;    // printer
    std::uint8_t interfaceSubClass = 1; // printers
    std::uint8_t interfaceProtocol = 2; // bidirectional
    std::vector<EndpointDescription> endpoints;
    // bNumEndpoints as the descriptor states it, when a faulty device states a wrong count.
    std::optional<std::uint8_t> statedEndpointCount;

    [[nodiscard]] std::uint8_t endpointCount() const;
};

struct InterfaceDescription {
    std::uint8_t number = 0;
    std::vector<AlternateSettingDescription> alternateSettings;
    // The kernel printer driver binds to it whenever the printer appears on the bus.
    bool kernelDriverBound = false;

    [[nodiscard]] bool isPrinterClass() const;
    [[nodiscard]] const AlternateSettingDescription*
    findAlternateSetting(std::uint8_t alternateSetting) const;
};

struct ConfigurationDescription {
    std::uint8_t value = 1; // bConfigurationValue
    std::uint8_t attributes = 0xC0;
    std::uint8_t maxPower = 50; // in units of 2 mA
    std::vector<InterfaceDescription> interfaces;

    [[nodiscard]] const InterfaceDescription* findInterface(std::uint8_t number) const;
};

struct DeviceDescription {
    std::uint16_t bcdUSB = 0x0200;
    std::uint8_t deviceClass = 0;
    std::uint8_t deviceSubClass = 0;
    std::uint8_t deviceProtocol = 0;
    std::uint8_t maxPacketSize0 = 64;
    std::uint16_t vendorID = 0;
    std::uint16_t productID = 0;
    std::uint16_t bcdDevice = 0x0100;
    // String descriptors 1, 2 and 3; an empty text gets index 0 (no string).
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
};

// Fields of the IEEE 1284 device ID; an absent field is left out of the text.
struct DeviceIdFields {
    std::optional<std::string> manufacturer; // MFG
    std::optional<std::string> commandSet;   // CMD
    std::optional<std::string> model;        // MDL
    std::optional<std::string> printerClass; // CLS
    std::optional<std::string> description;  // DES
    std::optional<std::string> version;      // VER
    std::optional<std::string> status;       // STA

    // "KEY:value;" for each present field, in the order above.
    [[nodiscard]] std::string text() const;
};

struct PrinterDescription {
    DeviceDescription device;
    ConfigurationDescription configuration;
    DeviceIdFields deviceId;

    // An ordinary printer of our maker: interface 0 with one alternate setting 7/1/2 holding a
    // bulk-out pipe 0x01 and a bulk-in pipe 0x82, in normal mode and ready (STA 10).
    [[nodiscard]] static PrinterDescription standard(std::uint16_t productID);
};

} // namespace tov

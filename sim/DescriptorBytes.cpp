/*
 * Builds standard USB descriptors as byte vectors from a printer description. put16 writes every
 * 16-bit field little-endian. The device descriptor refers to string descriptors 1 to 3, and the
 * configuration bytes carry their interface and endpoint descriptors after the 9-byte header.
 */
#include "sim/DescriptorBytes.h"

#include <algorithm>
#include <set>

namespace tov {

namespace {

constexpr std::uint8_t kDeviceDescriptorType = 1;
constexpr std::uint8_t kConfigurationDescriptorType = 2;
constexpr std::uint8_t kStringDescriptorType = 3;
constexpr std::uint8_t kInterfaceDescriptorType = 4;
constexpr std::uint8_t kEndpointDescriptorType = 5;
constexpr std::uint16_t kLanguageUsEnglish = 0x0409;

void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    // Low byte first: 0x1234 is written as 0x34, 0x12.
    out.push_back(static_cast<std::uint8_t>(value & 0xFFU));
    out.push_back(static_cast<std::uint8_t>(value >> 8U));
}

std::uint8_t stringIndex(const std::string& text, std::uint8_t index) {
    // Index 0 tells the host there is no string, so an empty text gets no index.
    return text.empty() ? 0 : index;
}

} // namespace

std::vector<std::uint8_t> deviceDescriptorBytes(const DeviceDescription& device) {
    std::vector<std::uint8_t> out{18, kDeviceDescriptorType};
    put16(out, device.bcdUSB);
    out.push_back(device.deviceClass);
    out.push_back(device.deviceSubClass);
    out.push_back(device.deviceProtocol);
    out.push_back(device.maxPacketSize0);
    put16(out, device.vendorID);
    put16(out, device.productID);
    put16(out, device.bcdDevice);
    out.push_back(stringIndex(device.manufacturer, 1));
    out.push_back(stringIndex(device.product, 2));
    out.push_back(stringIndex(device.serialNumber, 3));
    out.push_back(1); // bNumConfigurations
    return out;
}

std::vector<std::uint8_t> configurationDescriptorBytes(const ConfigurationDescription& configuration) {
    // A set, so alternate settings sharing a number count once: interface 0 with settings 0 and 1,
    // plus interface 1, give bNumInterfaces 2.
    std::set<std::uint8_t> interfaceNumbers;
    std::vector<std::uint8_t> body;
    for (const InterfaceDescription& interface : configuration.interfaces) {
        interfaceNumbers.insert(interface.number);
        for (const AlternateSettingDescription& setting : interface.alternateSettings) {
            // A 9-byte interface descriptor whose last byte, iInterface, is 0 for no string.
            body.insert(body.end(), {9, kInterfaceDescriptorType, interface.number, setting.alternateSetting,
                                     setting.endpointCount(), setting.interfaceClass,
                                     setting.interfaceSubClass, setting.interfaceProtocol, 0});
            for (const EndpointDescription& endpoint : setting.endpoints) {
                body.insert(body.end(), {7, kEndpointDescriptorType, endpoint.address,
                                         static_cast<std::uint8_t>(endpoint.type)});
                put16(body, endpoint.maxPacketSize);
                body.push_back(endpoint.interval);
            }
        }
    }
    std::vector<std::uint8_t> out{9, kConfigurationDescriptorType};
    // wTotalLength counts this header plus the body: one setting with two endpoints gives 9 + 9 +
    // 14 = 32.
    put16(out, static_cast<std::uint16_t>(9 + body.size()));
    out.push_back(static_cast<std::uint8_t>(interfaceNumbers.size()));
    out.push_back(configuration.value);
    out.push_back(0); // iConfiguration
    out.push_back(configuration.attributes);
    out.push_back(configuration.maxPower);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<std::uint8_t> stringDescriptorBytes(std::string_view text) {
    // bLength is one byte, so 2 + 2 × 126 = 254 is the largest even length that fits.
    constexpr std::size_t kMaxCharacters = (255 - 2) / 2;
    const std::size_t count = std::min(text.size(), kMaxCharacters);
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(2 + 2 * count), kStringDescriptorType};
    for (std::size_t i = 0; i < count; ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        // Each byte becomes one UTF-16 unit. Bytes of 0x80 and above, including each byte of a
        // multi-byte UTF-8 character, become '?'.
        put16(out, c < 0x80 ? c : std::uint16_t{'?'});
    }
    return out;
}

std::vector<std::uint8_t> languageDescriptorBytes() {
    // bLength 4: the 2-byte header plus one 16-bit LANGID.
    std::vector<std::uint8_t> out{4, kStringDescriptorType};
    put16(out, kLanguageUsEnglish);
    return out;
}

} // namespace tov

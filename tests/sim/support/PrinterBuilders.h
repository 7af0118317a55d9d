/*
 * Short builders for printer descriptions in tests: endpoints with fixed packet sizes and
 * intervals, alternate settings, interfaces, and a standard printer whose interfaces are replaced.
 */
#pragma once

#include "sim/PrinterDescription.h"

#include <cstdint>
#include <vector>

namespace tov {

// Bulk endpoints get 512-byte packets and no polling interval.
inline EndpointDescription bulkEndpoint(std::uint8_t address) {
    return {.address = address, .type = EndpointType::Bulk, .maxPacketSize = 512, .interval = 0};
}

// Interrupt endpoints get 64-byte packets and an interval of 10.
inline EndpointDescription interruptEndpoint(std::uint8_t address) {
    return {.address = address, .type = EndpointType::Interrupt, .maxPacketSize = 64, .interval = 10};
}

// An alternate setting of the bidirectional printer class (7/1/2) unless told otherwise.
inline AlternateSettingDescription printerSetting(std::uint8_t alternateSetting,
                                                  std::vector<EndpointDescription> endpoints,
                                                  std::uint8_t protocol = 2) {
    // Only the setting number, protocol and endpoints are set; class, subclass and anything else
    // keep the description's defaults.
    AlternateSettingDescription setting;
    setting.alternateSetting = alternateSetting;
    setting.interfaceProtocol = protocol;
    setting.endpoints = std::move(endpoints);
    return setting;
}

inline InterfaceDescription printerInterface(std::uint8_t number,
                                             std::vector<AlternateSettingDescription> settings,
                                             bool kernelDriverBound = false) {
    // No kernel driver is bound unless asked, so most tests can claim the interface straight away.
    return {
        .number = number, .alternateSettings = std::move(settings), .kernelDriverBound = kernelDriverBound};
}

// The standard printer of that product ID with other interfaces.
inline PrinterDescription printerWith(std::uint16_t productID, std::vector<InterfaceDescription> interfaces) {
    PrinterDescription description = PrinterDescription::standard(productID);
    // Everything else, including the configuration value, stays as the standard description has
    // it.
    description.configuration.interfaces = std::move(interfaces);
    return description;
}

} // namespace tov

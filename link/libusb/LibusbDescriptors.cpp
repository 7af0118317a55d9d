/*
 * Turns a parsed libusb configuration descriptor into a UsbConfiguration: every alternate setting
 * of every interface becomes one flat entry, in descriptor order, carrying plain copies of its
 * interface and endpoint fields, so the result doesn't depend on the libusb descriptor staying
 * alive.
 */
#include "LibusbDescriptors.h"

#include <span>

namespace tov {

namespace {

std::span<const libusb_interface> interfacesOf(const libusb_config_descriptor& config) {
    return {config.interface, config.bNumInterfaces};
}

std::span<const libusb_interface_descriptor> settingsOf(const libusb_interface& interface) {
    // A count of zero or below gives no settings instead of a span built from a negative size.
    if (interface.num_altsetting <= 0) {
        return {};
    }
    return {interface.altsetting, static_cast<std::size_t>(interface.num_altsetting)};
}

std::span<const libusb_endpoint_descriptor> endpointsOf(const libusb_interface_descriptor& setting) {
    if (setting.endpoint == nullptr) {
        return {};
    }
    return {setting.endpoint, setting.bNumEndpoints};
}

UsbInterfaceSetting settingOf(const libusb_interface_descriptor& descriptor) {
    UsbInterfaceSetting setting{.interfaceNumber = descriptor.bInterfaceNumber,
                                .alternateSetting = descriptor.bAlternateSetting,
                                .interfaceClass = descriptor.bInterfaceClass,
                                .interfaceSubClass = descriptor.bInterfaceSubClass,
                                .interfaceProtocol = descriptor.bInterfaceProtocol,
                                .endpoints = {}};
    for (const libusb_endpoint_descriptor& endpoint : endpointsOf(descriptor)) {
        setting.endpoints.push_back({.address = endpoint.bEndpointAddress,
                                     .attributes = endpoint.bmAttributes,
                                     .maxPacketSize = endpoint.wMaxPacketSize,
                                     .interval = endpoint.bInterval});
    }
    return setting;
}

} // namespace

UsbConfiguration usbConfigurationOf(const libusb_config_descriptor& config) {
    // Example: two interfaces with two and one settings give three entries, the first two sharing
    // an interface number.
    UsbConfiguration configuration{.value = config.bConfigurationValue, .settings = {}};
    for (const libusb_interface& interface : interfacesOf(config)) {
        for (const libusb_interface_descriptor& setting : settingsOf(interface)) {
            configuration.settings.push_back(settingOf(setting));
        }
    }
    return configuration;
}

} // namespace tov

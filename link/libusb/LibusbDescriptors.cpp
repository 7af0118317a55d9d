#include "LibusbDescriptors.h"

#include <algorithm>
#include <span>

namespace tov {

namespace {

bool fieldMatches(std::uint16_t wanted, std::uint8_t actual) {
    return wanted == kUsbFindInterfaceDontCare || wanted == actual;
}

bool settingMatches(const libusb_interface_descriptor& setting, const UsbInterfaceRequest& request) {
    return fieldMatches(request.interfaceClass, setting.bInterfaceClass) &&
           fieldMatches(request.interfaceSubClass, setting.bInterfaceSubClass) &&
           fieldMatches(request.interfaceProtocol, setting.bInterfaceProtocol) &&
           fieldMatches(request.alternateSetting, setting.bAlternateSetting);
}

std::span<const libusb_interface> interfacesOf(const libusb_config_descriptor& config) {
    return {config.interface, config.bNumInterfaces};
}

std::span<const libusb_interface_descriptor> settingsOf(const libusb_interface& interface) {
    if (interface.num_altsetting <= 0) {
        return {};
    }
    return {interface.altsetting, static_cast<std::size_t>(interface.num_altsetting)};
}

} // namespace

std::vector<std::uint8_t> matchingInterfaceNumbers(const libusb_config_descriptor& config,
                                                   const UsbInterfaceRequest& request) {
    std::vector<std::uint8_t> numbers;
    for (const libusb_interface& interface : interfacesOf(config)) {
        for (const libusb_interface_descriptor& setting : settingsOf(interface)) {
            if (settingMatches(setting, request)) {
                numbers.push_back(setting.bInterfaceNumber);
            }
        }
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

const libusb_interface_descriptor* findAlternateSetting(const libusb_config_descriptor& config,
                                                        std::uint8_t number, std::uint8_t alternateSetting) {
    for (const libusb_interface& interface : interfacesOf(config)) {
        for (const libusb_interface_descriptor& setting : settingsOf(interface)) {
            if (setting.bInterfaceNumber == number && setting.bAlternateSetting == alternateSetting) {
                return &setting;
            }
        }
    }
    return nullptr;
}

UsbPipeProperties pipePropertiesOf(const libusb_endpoint_descriptor& endpoint) {
    UsbPipeProperties properties;
    properties.direction =
        (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) != 0 ? UsbDirection::In : UsbDirection::Out;
    properties.number = static_cast<std::uint8_t>(endpoint.bEndpointAddress & LIBUSB_ENDPOINT_ADDRESS_MASK);
    properties.transferType = static_cast<UsbTransferType>(endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK);
    properties.maxPacketSize = static_cast<std::uint16_t>(endpoint.wMaxPacketSize & 0x07FF);
    properties.interval = endpoint.bInterval;
    return properties;
}

} // namespace tov

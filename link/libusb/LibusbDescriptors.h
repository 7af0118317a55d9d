#pragma once

#include "link/UsbPlatform.h"

#include <cstdint>
#include <libusb.h>
#include <vector>

namespace tov {

// The bidirectional printer-class interface: class 7, subclass 1, protocol 2, any alternate setting.
inline constexpr UsbInterfaceRequest kPrinterInterfaceRequest{7, 1, 2, kUsbFindInterfaceDontCare};

// Numbers of the configuration's interfaces with an alternate setting matching the request, ascending.
// Interfaces are known by bInterfaceNumber and settings by bAlternateSetting, never by array position.
[[nodiscard]] std::vector<std::uint8_t> matchingInterfaceNumbers(const libusb_config_descriptor& config,
                                                                 const UsbInterfaceRequest& request);

// The descriptor of interface `number` in alternate setting `alternateSetting`, or null.
[[nodiscard]] const libusb_interface_descriptor* findAlternateSetting(const libusb_config_descriptor& config,
                                                                      std::uint8_t number,
                                                                      std::uint8_t alternateSetting);

// Properties of an endpoint descriptor as the platform reports them.
[[nodiscard]] UsbPipeProperties pipePropertiesOf(const libusb_endpoint_descriptor& endpoint);

} // namespace tov

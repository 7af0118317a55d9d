#pragma once

#include "sim/PrinterDescription.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tov {

// Standard USB descriptors in wire format (little-endian fields).
[[nodiscard]] std::vector<std::uint8_t> deviceDescriptorBytes(const DeviceDescription& device);
// The configuration descriptor followed by each interface's alternate settings and their
// endpoint descriptors, in the order of the description.
[[nodiscard]] std::vector<std::uint8_t>
configurationDescriptorBytes(const ConfigurationDescription& configuration);
// A string descriptor for an ASCII text (other bytes become "?"), cut to the 126 characters that fit.
[[nodiscard]] std::vector<std::uint8_t> stringDescriptorBytes(std::string_view text);
// String descriptor 0: the one language it supports, US English.
[[nodiscard]] std::vector<std::uint8_t> languageDescriptorBytes();

} // namespace tov

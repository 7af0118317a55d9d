#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tov {

// The commands that put the printer into its firmware-update mode, as the printer knows them.
// The printer keeps its own copy, written apart from the host's, so that each side checks the other.

// Command-language block with the settings for the update (83 bytes).
[[nodiscard]] std::vector<std::uint8_t> printerSettingsBlock();
// Command-language block that orders the update mode (35 bytes).
[[nodiscard]] std::vector<std::uint8_t> printerUpdateModeBlock();
// The XML vendor command with its closing zero byte, on the vendor's host.
[[nodiscard]] std::vector<std::uint8_t> printerXmlUpdateCommand(std::string_view vendorHost);

} // namespace tov

#pragma once

#include "BuildConfig.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tov {

namespace detail {

// ESC [ K and its parameter bytes, in front of every command-language block.
inline constexpr std::array<std::uint8_t, 7> kCommandBlockHeader{0x1B, 0x5B, 0x4B, 0x02, 0x00, 0x00, 0x1F};

// The header followed by the lines, without the literal's closing zero.
template <std::size_t N> consteval auto commandBlock(const char (&lines)[N]) {
    std::array<std::uint8_t, kCommandBlockHeader.size() + N - 1> block{};
    std::size_t at = 0;
    for (const std::uint8_t byte : kCommandBlockHeader) {
        block[at++] = byte;
    }
    for (std::size_t i = 0; i + 1 < N; ++i) {
        block[at++] = static_cast<std::uint8_t>(lines[i]);
    }
    return block;
}

inline constexpr auto kSettingsBlock = commandBlock("ZUPSTART\n"
                                                    "ControlMode=Common\n"
                                                    "AutoPowerOn=Disable\n"
                                                    "AutoPowerOff=Disable\n"
                                                    "ZUPEND\n");
inline constexpr auto kUpdateModeBlock = commandBlock("ZUPSTART\n"
                                                      "@FromUpMode\n"
                                                      "ZUPEND\n");
static_assert(kSettingsBlock.size() == 83);
static_assert(kUpdateModeBlock.size() == 35);

} // namespace detail

// The commands that switch a printer of ours into its firmware-update mode (flush mode). Each
// goes out as one bulk transfer, exactly as it stands.

// First command-language block: control mode common, automatic power on and off disabled.
inline constexpr std::span<const std::uint8_t> kSettingsCommandBlock{detail::kSettingsBlock};
// Second command-language block: the order to enter the update mode.
inline constexpr std::span<const std::uint8_t> kUpdateModeCommandBlock{detail::kUpdateModeBlock};

// The XML vendor command for printers that take it, with the namespace URIs on the vendor's
// host, followed by the zero byte that is sent with it.
[[nodiscard]] std::vector<std::uint8_t> xmlUpdateModeCommand(std::string_view vendorHost = kVendorHost);

} // namespace tov

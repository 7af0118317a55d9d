#pragma once

#include <cstdint>

namespace tov {

// The application update modes that step 1 sets.
inline constexpr std::uint32_t kSingleRomMode = 0;
inline constexpr std::uint32_t kMultiRomMode = 1;
inline constexpr std::uint32_t kMultiProductIDMode = 2;

// The two product IDs of a printer that may show either (multi-product-ID mode), in the order
// they are looked for. After the shift such a printer always comes back under the first.
inline constexpr std::int32_t kFirstMultiProductID = 0x10D6;
inline constexpr std::int32_t kSecondMultiProductID = 0x10E0;

} // namespace tov

#pragma once

#include <cstdint>

namespace tov {

// Layout of a ROM data file: a header (the ROM information) followed by the firmware image.
// All integers are unsigned 32-bit little-endian.
inline constexpr std::uint32_t kRomMagicNumber = 0x2495;

inline constexpr std::uint64_t kRomMagicOffset = 0;
inline constexpr std::uint64_t kRomInformationSizeOffset = 4;
inline constexpr std::uint64_t kRomDataSizeOffset = 8;
inline constexpr std::uint64_t kRomPrinterCountOffset = 12;
inline constexpr std::uint64_t kRomFirstNameOffset = 16;

inline constexpr std::uint64_t kRomNameSlotSize = 32;
inline constexpr std::uint64_t kRomVersionSlotSize = 8;
// Header bytes besides the name slots: 16 before them, 20 after (version, PD flag,
// padding, flush time, product ID).
inline constexpr std::uint64_t kRomFixedHeaderSize = 36;

// Fields behind the name slots, relative to the end of the last slot.
inline constexpr std::uint64_t kRomVersionAfterNames = 0;
inline constexpr std::uint64_t kRomPDFlagAfterNames = 8;
inline constexpr std::uint64_t kRomFlushTimeAfterNames = 12;
inline constexpr std::uint64_t kRomProductIDAfterNames = 16;

// A stored flush time of 0 stands for this many seconds.
inline constexpr std::uint32_t kRomDefaultFlushTime = 150;

// The two product IDs under which one printer line may show itself (multi-product-ID packaging),
// in the order they are looked for; after the shift such a printer comes back under the first.
inline constexpr std::uint32_t kFirstMultiProductId = 0x10D6;
inline constexpr std::uint32_t kSecondMultiProductId = 0x10E0;

// Offset of the first byte behind the name slots for a printer count.
[[nodiscard]] constexpr std::uint64_t romNamesEnd(std::uint32_t printerCount) {
    return kRomFirstNameOffset + kRomNameSlotSize * printerCount;
}

// The information size that a printer count calls for (exact, no 32-bit wrap).
[[nodiscard]] constexpr std::uint64_t romInformationSizeFor(std::uint32_t printerCount) {
    return kRomFixedHeaderSize + kRomNameSlotSize * printerCount;
}

} // namespace tov

#pragma once

#include "RomFormat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tov {

// The header fields of a ROM data file to be written; the information size follows from the
// number of names.
struct RomHeader {
    std::uint32_t magicNumber = kRomMagicNumber;
    std::vector<std::string> printerNames; // each at most 32 bytes
    std::string version;                   // at most 8 bytes
    bool isPD = false;
    std::uint32_t flushTime = 0; // 0: the default of 150 seconds
    std::uint32_t productID = 0;
    std::uint32_t dataSize = 0;
};

// Why the names and version would not make a valid header (no name, too many names, a text too
// long for its slot, not UTF-8 or holding a NUL byte); none when they would.
[[nodiscard]] std::optional<std::string> problemWithRomHeaderTexts(const RomHeader& header);
// As problemWithRomHeaderTexts, and a data size of 0 is refused too.
[[nodiscard]] std::optional<std::string> problemWithRomHeader(const RomHeader& header);

// The header bytes: information size 36 + 32 x names. Texts are NUL-padded to their slots, and
// cut when longer (problemWithRomHeader refuses those).
[[nodiscard]] std::vector<std::uint8_t> encodeRomHeader(const RomHeader& header);

} // namespace tov

#pragma once

#include "RomDataSource.h"
#include "RomHeader.h"

#include <string>

namespace tov {

struct RomWriteResult {
    bool written = false;
    std::string reason; // why nothing was written
};

// Writes a valid ROM data file: the header (its data size taken from the source) and the data,
// streamed in blocks. The file appears whole or not at all.
[[nodiscard]] RomWriteResult writeRomFile(const std::string& path, RomHeader header, RomDataSource& data);

} // namespace tov

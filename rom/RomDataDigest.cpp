/*
 * Hashes a ROM data file's data region, from the end of its header to the end of the file, in 64
 * KiB chunks so that the file is never held whole.
 */
#include "rom/RomDataDigest.h"

#include "rom/RomReader.h"
#include "text/Sha256Hasher.h"

namespace tov {

std::optional<RomDataDigest> romDataRegionDigest(const std::filesystem::path& romFile) {
    constexpr long kChunk = 1L << 16U;
    RomReader editor(romFile.string());
    if (editor.handle() == nullptr) {
        return std::nullopt;
    }
    Sha256Hasher hash;
    // Hashing starts right after the header, whose length the reader reports as the information
    // size.
    std::uint64_t offset = editor.romInformationSize();
    while (true) {
        const std::optional<std::vector<std::uint8_t>> chunk = editor.readAt(offset, kChunk);
        if (!chunk) {
            return std::nullopt;
        }
        // An empty chunk marks the end of the file; a failed read gives no digest at all.
        if (chunk->empty()) {
            break;
        }
        hash.update(*chunk);
        offset += chunk->size();
    }
    return RomDataDigest{hash.byteCount(), hash.hexDigest()};
}

} // namespace tov

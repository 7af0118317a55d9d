#include "sim/scenario/RomDataDigest.h"

#include "rom/TOVRomEditor.h"
#include "sim/Sha256Hasher.h"

namespace tov {

// Hashes a ROM file's data region with SHA-256, reading 64 KiB chunks from just past the ROM
// information, and gives the byte count and hex digest. It gives none when the editor holds no ROM
// handle or any chunk read fails.
std::optional<RomDataDigest> romDataRegionDigest(const std::filesystem::path& romFile) {
    constexpr long kChunk = 1L << 16U;
    TOVRomEditor editor(romFile.string());
    if (editor.tovRomHandle() == nullptr) {
        return std::nullopt;
    }
    Sha256Hasher hash;
    std::uint64_t offset = editor.romInformationSize();
    while (true) {
        const std::optional<std::vector<std::uint8_t>> chunk = editor.readRomDataWithOffset(offset, kChunk);
        if (!chunk) {
            return std::nullopt;
        }
        if (chunk->empty()) {
            break;
        }
        hash.update(*chunk);
        offset += chunk->size();
    }
    return RomDataDigest{hash.byteCount(), hash.hexDigest()};
}

} // namespace tov

/*
 * Writes a ROM data file from a header and a data source. It checks the size and the header first,
 * writes the encoded header, then streams the data in 64 KiB blocks through one reused buffer. The
 * result is committed only after every block has gone out. The first error from checking, reading,
 * writing or committing ends the write and becomes its reason.
 */
#include "RomFileWriter.h"

#include "AtomicFile.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace tov {

RomWriteResult writeRomFile(const std::string& path, RomHeader header, RomDataSource& data) {
    // The size is tested before the cast below, which would otherwise cut a larger size down.
    if (data.size() > std::numeric_limits<std::uint32_t>::max()) {
        return {false, "the ROM data is " + std::to_string(data.size()) + " bytes long; at most " +
                           std::to_string(std::numeric_limits<std::uint32_t>::max()) + " fit"};
    }
    // Any data size the caller put in the header is replaced, so the header always matches the
    // source.
    header.dataSize = static_cast<std::uint32_t>(data.size());
    if (auto problem = problemWithRomHeader(header)) {
        return {false, *problem};
    }
    std::string error;
    std::unique_ptr<AtomicFile> file = AtomicFile::create(path, error);
    if (!file || !file->write(encodeRomHeader(header), error)) {
        return {false, error};
    }
    constexpr std::uint64_t kBlockSize = 1 << 16;
    std::vector<std::uint8_t> block(kBlockSize);
    for (std::uint64_t left = data.size(); left > 0;) {
        // The last piece is shorter: 100000 bytes go out as 65536 and then 34464.
        const std::span<std::uint8_t> piece(block.data(),
                                            static_cast<std::size_t>(std::min(left, kBlockSize)));
        if (!data.read(piece, error) || !file->write(piece, error)) {
            return {false, error};
        }
        left -= piece.size();
    }
    // Nothing counts as written until the commit succeeds.
    if (!file->commit(error)) {
        return {false, error};
    }
    return {true, {}};
}

} // namespace tov

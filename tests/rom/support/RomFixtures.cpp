/*
 * Builds the bytes and files the ROM tests compare against. romFileBytes encodes a header and
 * appends byteAt(seed, i) for each data byte, which the writer test expects to equal
 * writeRomFile's output. writeRomFixture goes through writeRomFile itself and turns a failed write
 * into an exception. The put helpers patch little-endian values or byte runs into a buffer, and
 * the file helpers move buffers to and from disk.
 */
#include "RomFixtures.h"

#include "rom/RomDataSource.h"
#include "rom/RomFileWriter.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tov::testing {

RomHeader sampleHeader(std::uint32_t dataSize) {
    RomHeader header;
    header.printerNames = {"Test Printer"};
    header.version = "1.00A";
    header.flushTime = 40;
    header.productID = 0x1101;
    header.dataSize = dataSize;
    return header;
}

Bytes romFileBytes(const RomHeader& header, std::uint64_t seed) {
    Bytes bytes = encodeRomHeader(header);
    for (std::uint64_t i = 0; i < header.dataSize; ++i) {
        bytes.push_back(SeededRomData::byteAt(seed, i));
    }
    return bytes;
}

void putUInt32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        // Little-endian: the low byte goes first, and at() throws if the 4 bytes would run past
        // the buffer.
        bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8U * i));
    }
}

void putBytes(Bytes& bytes, std::size_t offset, const Bytes& slot) {
    for (std::size_t i = 0; i < slot.size(); ++i) {
        // at() stops a slot that runs past the buffer with an exception instead of writing beyond
        // it.
        bytes.at(offset + i) = slot[i];
    }
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // trunc replaces any earlier contents, so rewriting a shorter buffer leaves no old tail
    // behind.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        // Throws, so a test can't go on with a file it failed to write.
        throw std::runtime_error("cannot write " + path.string());
    }
}

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeRomFixture(const std::filesystem::path& path, const RomHeader& header, std::uint64_t seed) {
    std::filesystem::create_directories(path.parent_path());
    SeededRomData data(header.dataSize, seed);
    const RomWriteResult result = writeRomFile(path.string(), header, data);
    if (!result.written) {
        // The writer's reason is kept in the message, so a failing fixture shows why.
        throw std::runtime_error("cannot make " + path.string() + ": " + result.reason);
    }
}

} // namespace tov::testing

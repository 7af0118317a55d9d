/*
 * Supplies firmware bytes to a writer in caller-sized pieces, either made from a seed or read from
 * a file. Each source keeps a cursor that only moves forward, and read fills the whole buffer or
 * fails with a reason in words. SeededRomData makes any byte from just its seed and position, so
 * no image is ever stored. FileRomData fixes its size when it opens and treats a later short read
 * as the file having shrunk.
 */
#include "RomDataSource.h"

#include <system_error>

namespace tov {

namespace {

// A well-mixed 64-bit value for every counter value.
std::uint64_t mix(std::uint64_t value) {
    // Shifts and multiplications spread each input bit over the whole 64-bit result, so
    // neighbouring counters give unrelated words.
    value = (value ^ (value >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27U)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31U);
}

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

} // namespace

std::uint8_t SeededRomData::byteAt(std::uint64_t seed, std::uint64_t position) {
    // Eight neighbouring positions share one word, and each takes its own byte. Position 13, for
    // example, uses word index 1 (13 / 8 + 1 = 2 goes into the multiply) and byte 5, taken by
    // shifting right 40 bits.
    const std::uint64_t word = mix(seed + (position / 8 + 1) * 0x9E3779B97F4A7C15ULL);
    return static_cast<std::uint8_t>(word >> (8U * (position % 8)));
}

bool SeededRomData::read(std::span<std::uint8_t> into, std::string& error) {
    // position_ never passes size_, so the subtraction can't wrap. A refused read leaves the
    // cursor where it was.
    if (into.size() > size_ - position_) {
        error = "read past the end of the generated data";
        return false;
    }
    for (std::uint8_t& byte : into) {
        // The position advances byte by byte, so the next read carries on exactly where this one
        // ended.
        byte = byteAt(seed_, position_++);
    }
    return true;
}

std::unique_ptr<FileRomData> FileRomData::open(const std::string& path, std::string& error) {
    int openError = 0;
    std::shared_ptr<FileHandle> handle = FileHandle::openForReading(path, &openError);
    if (!handle) {
        error = "cannot open " + path + ": " + errnoText(openError);
        return nullptr;
    }
    // The length is taken once, here, and size() reports it from then on.
    const LengthOutcome length = handle->length();
    if (length.error != 0) {
        error = "cannot read " + path + ": " + errnoText(length.error);
        return nullptr;
    }
    return std::unique_ptr<FileRomData>(new FileRomData(path, std::move(handle), length.length));
}

bool FileRomData::read(std::span<std::uint8_t> into, std::string& error) {
    // Reads at the stored offset, not at a shared file position, so the cursor in this object
    // alone decides what comes next.
    const ReadOutcome outcome = handle_->readAt(position_, into);
    if (outcome.error != 0) {
        error = "cannot read " + path_ + ": " + errnoText(outcome.error);
        return false;
    }
    // The caller asks only for bytes within the length measured at open, so a short read means the
    // file shrank.
    if (outcome.bytesRead != into.size()) {
        error = path_ + " became shorter while it was read";
        return false;
    }
    // The cursor moves only after a full, successful read.
    position_ += into.size();
    return true;
}

} // namespace tov

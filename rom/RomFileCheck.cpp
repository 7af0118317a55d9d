/*
 * Decides whether a ROM data file is usable and, when it is, builds a read-only RomFile model from
 * its header. checkRomFile opens a RomReader and hands it to checkOpenedFile, which reads header
 * fields in batches. It checks the reader's recorded failure after each batch, so values read
 * before an I/O error are never judged. The checks then run in a fixed order, and the first one
 * that fails returns its failure kind and a reason in words. romModelWithRomPath wraps the check
 * and logs the verdict, returning only the model.
 */
#include "RomFileCheck.h"

#include "RomFormat.h"
#include "RomReader.h"
#include "text/Hex.h"
#include "text/Log.h"

#include <exception>
#include <limits>
#include <system_error>

namespace tov {

namespace {

// Every rejection carries a null model, which is what makes passed() false.
RomCheckResult rejected(RomCheckFailure failure, std::string reason) {
    return RomCheckResult{nullptr, failure, std::move(reason)};
}

RomCheckResult readError(const ReadFailure& failure) {
    return rejected(RomCheckFailure::ReadError, "read error at offset " + std::to_string(failure.offset) +
                                                    ": " + std::generic_category().message(failure.error));
}

// Reads come before any check, so an I/O error is reported as such rather than as a wrong magic
// number or size.
RomCheckResult checkOpenedFile(const std::string& path, RomReader& editor) {
    const std::optional<std::uint64_t> length = editor.fileLength();
    const std::uint32_t magic = editor.magicNumber();
    const std::uint32_t informationSize = editor.romInformationSize();
    const std::uint32_t dataSize = editor.romDataSize();
    const std::uint32_t count = editor.printerCount();
    if (editor.readFailure()) {
        return readError(*editor.readFailure());
    }
    if (magic != kRomMagicNumber) {
        return rejected(RomCheckFailure::MagicNumber,
                        "magic number " + hexNumber(magic) + " differs from " + hexNumber(kRomMagicNumber));
    }
    if (dataSize == 0) {
        return rejected(RomCheckFailure::DataSize, "ROM data size is 0");
    }
    if (count == 0) {
        return rejected(RomCheckFailure::PrinterCount, "printer count is 0");
    }
    // The sum is taken in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and could match
    // a tiny file.
    const std::uint64_t expectedLength = std::uint64_t{informationSize} + dataSize;
    // An unknown length counts as 0. Because the data size is already known not to be 0, the
    // expected length is at least 1, so an unknown length is always rejected.
    if (length.value_or(0) != expectedLength) {
        return rejected(RomCheckFailure::FileLength,
                        "file length " + std::to_string(length.value_or(0)) +
                            " differs from information size + data size = " + std::to_string(expectedLength));
    }
    // Sending works on 32-bit sizes; a larger file would pass here and be refused only after the
    // printer had been switched into its update mode.
    if (expectedLength > std::numeric_limits<std::uint32_t>::max()) {
        return rejected(RomCheckFailure::TooLarge,
                        "file length " + std::to_string(expectedLength) + " does not fit 32 bits");
    }
    // Example: 2 printers call for 36 + 32 x 2 = 100 bytes. This must hold before the names are
    // read, so that a damaged count can't send the reader through the whole file.
    const std::uint64_t expectedInformationSize = romInformationSizeFor(count);
    if (informationSize != expectedInformationSize) {
        return rejected(RomCheckFailure::InformationSize,
                        "information size " + std::to_string(informationSize) + " differs from 36 + 32 x " +
                            std::to_string(count) + " printers = " + std::to_string(expectedInformationSize));
    }
    // The names are read only once the count and the information size agree.
    std::optional<std::vector<std::string>> names = editor.printerNames();
    if (editor.readFailure()) {
        return readError(*editor.readFailure());
    }
    // A shorter list means some name slots weren't valid UTF-8; the reason reports how many were.
    if (!names || names->size() != count) {
        const std::size_t valid = names ? names->size() : 0;
        return rejected(RomCheckFailure::PrinterNames, "only " + std::to_string(valid) + " of " +
                                                           std::to_string(count) +
                                                           " printer names are valid UTF-8");
    }
    // These fields are read without being checked; only a read failure rejects the file here.
    std::optional<std::string> version = editor.romVersion();
    const bool isPD = editor.isPD();
    const std::uint32_t storedFlushTime = editor.flushTime();
    const std::uint32_t productID = editor.productID();
    if (editor.readFailure()) {
        return readError(*editor.readFailure());
    }

    auto model = std::make_shared<RomFile>();
    model->setPath(path);
    // The constant is stored directly, because the value read has already been shown equal to it.
    model->setMagicNumber(kRomMagicNumber);
    model->setInformationSize(informationSize);
    model->setDataSize(dataSize);
    model->setPrinterCount(count);
    model->setPrinterNames(std::move(names));
    model->setVersion(std::move(version));
    model->setIsPD(isPD);
    // A stored 0 means the default flush time.
    model->setFlushTime(storedFlushTime == 0 ? kRomDefaultFlushTime : storedFlushTime);
    model->setProductId(productID);
    return RomCheckResult{std::move(model), RomCheckFailure::None, {}};
}

} // namespace

// Any std::exception thrown while checking becomes a ReadError result, so callers get a verdict
// instead of an exception.
RomCheckResult checkRomFile(const std::optional<std::string>& path) noexcept {
    try {
        if (!path) {
            return rejected(RomCheckFailure::NoPath, "no path");
        }
        // The reader opens the file in its constructor; a null handle means the open failed, with
        // the reason in openError.
        RomReader editor(*path);
        if (!editor.handle()) {
            return rejected(RomCheckFailure::CannotOpen,
                            "cannot open the file: " + std::generic_category().message(editor.openError()));
        }
        return checkOpenedFile(*path, editor);
    } catch (const std::exception& error) {
        return rejected(RomCheckFailure::ReadError, std::string("cannot check the file: ") + error.what());
    }
}

// Returns the model only; callers that need to know why a file failed must call checkRomFile
// themselves.
std::shared_ptr<RomFile> romModelWithRomPath(const std::optional<std::string>& path) {
    RomCheckResult checked = checkRomFile(path);
    if (!checked.passed()) {
        logWarning(LogArea::Rom, "ROM data file ", path.value_or("(none)"),
                   " fails the file check: ", checked.reason);
        return nullptr;
    }
    const RomFile& rom = *checked.model;
    // path is known to hold a value here, because a missing path fails the check above.
    logDebug(LogArea::Rom, "ROM data file ", *path, " passes the file check: version ",
             rom.version().value_or("?"), ", product ID ", hexNumber(rom.productId(), 4), ", ",
             rom.dataSize(), " bytes of ROM data, flush time ", rom.flushTime(), " s");
    return std::move(checked.model);
}

} // namespace tov

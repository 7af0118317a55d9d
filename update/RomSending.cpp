#include "update/RomSending.h"

#include "link/Clock.h"
#include "link/RomMode.h"
#include "rom/RomFormat.h"
#include "rom/RomReader.h"
#include "text/Hex.h"
#include "text/Log.h"
#include "update/UpdateJob.h"
#include "update/UpdateWaits.h"
#include "update/VersionIdentifiers.h"

#include <algorithm>
#include <array>

namespace tov {

namespace {

constexpr std::uint64_t kBlockSize = 4096;

// The ROM data region of a file: from the end of the header to the end of the file.
struct RomRegion {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// Checks the file once more, as it is now, against the printer it is about to be sent to.
Status checkRomFile(const UpdateJob& job, RomReader& reader, RomRegion& region) {
    // A file that can no longer be opened reads as all sizes 0, which would pass as an empty
    // transfer.
    if (reader.handle() == nullptr) {
        return Status::RomDataUnfit;
    }
    const std::uint32_t fileSize = reader.romSize();
    const std::uint32_t informationSize = reader.romInformationSize();
    const std::uint32_t dataSize = reader.romDataSize();
    const std::uint32_t fileProductId = reader.productID();
    const std::uint32_t productId = job.productId.value_or(0);

    // No ROM data at all would leave the printer waiting for it for ever.
    const bool sizesFit =
        dataSize != 0 && std::uint64_t{fileSize} == std::uint64_t{informationSize} + std::uint64_t{dataSize};
    region = {informationSize, dataSize};
    if (productId != fileProductId) {
        const bool otherIdOfSamePrinter =
            job.mode == UpdateMode::MultiProductId && productId == kFirstMultiProductId;
        return otherIdOfSamePrinter && sizesFit ? Status::Success : Status::RomDataUnfit;
    }
    if (!sizesFit) {
        return Status::RomDataUnfit;
    }
    if (job.mode == UpdateMode::MultiRom && !versionIdentifiersMatch(job.printer, *job.rom)) {
        return Status::PrinterStateRefused;
    }
    return Status::Success;
}

Status sendRegion(UpdateJob& job, RomReader& reader, const RomRegion& region, const Clock& clock,
                  std::stop_token stop, const ShowProgress& showProgress) {
    // One buffer for the whole transfer.
    std::array<std::uint8_t, kBlockSize> buffer{};
    const std::uint64_t end = region.offset + region.size;
    std::uint64_t offset = region.offset;
    const double start = clock.now();
    double lastPoll = start;
    logInfo(LogArea::Update, "sending started: ", region.size, " bytes of ROM data from ", job.romFileName(),
            " in ", kBlockSize, "-byte blocks");
    // Why the transfer ended early, for the log.
    std::string cause = "stopped";
    job.sendingBegan = true;
    while (!stop.stop_requested()) {
        const double now = clock.now();
        if (now - lastPoll >= kStatusPollSeconds) {
            // A flush-mode failure of kind 5 stops the transfer; kind 6 does not.
            if (!isSuccess(job.link.readDeviceId(job.printer))) {
                cause = "the printer's status could not be read";
                break;
            }
            logDebug(LogArea::Update, "status poll while sending: ", printerStatusText(job.printer));
            if (romModeOf(job.printer) == RomMode::FlushFailed) {
                cause = "the printer reported a failure, " + printerStatusText(job.printer);
                break;
            }
            lastPoll = now;
        }
        // Never past the region, even if the file has grown meanwhile.
        const auto read = reader.readInto(offset, std::span(buffer).first(std::min(kBlockSize, end - offset)));
        if (!read || *read == 0) {
            cause = "the ROM data file could not be read at offset " + std::to_string(offset);
            break;
        }
        if (!isSuccess(job.link.send(std::span(buffer).first(*read)))) {
            cause = "a bulk write failed";
            break;
        }
        offset += *read;
        job.bytesSent = offset - region.offset;
        const auto percent = static_cast<float>(static_cast<double>(offset - region.offset) /
                                                static_cast<double>(region.size) * 100.0);
        if (!showProgress(percent)) {
            break;
        }
    }
    if (offset != end) {
        return job.fail(Status::TransferFailed, "sending the ROM data, " + std::to_string(job.bytesSent) +
                                                    " of " + std::to_string(region.size) +
                                                    " bytes sent: " + cause);
    }
    logInfo(LogArea::Update, "sending finished: ", region.size, " bytes in ",
            secondsText(clock.now() - start));
    return Status::Success;
}

} // namespace

Status sendRomData(UpdateJob& job, const Clock& clock, std::stop_token stop,
                   const ShowProgress& showProgress) {
    RomReader reader(job.rom->path().value_or(std::string()));
    RomRegion region;
    if (const Status checked = checkRomFile(job, reader, region); !isSuccess(checked)) {
        return job.fail(
            checked, "checking the ROM data file " + job.romFileName() +
                         " against the printer before sending (product ID " +
                         hexNumber(reader.productID(), 4) + " for the printer's " +
                         hexNumber(job.productId.value_or(0), 4) + ", " + std::to_string(reader.romSize()) +
                         " bytes = " + std::to_string(reader.romInformationSize()) + " of header + " +
                         std::to_string(reader.romDataSize()) + " of ROM data)");
    }
    return sendRegion(job, reader, region, clock, stop, showProgress);
}

} // namespace tov

#pragma once

#include "link/DeviceId.h"
#include "link/PrinterLink.h"
#include "link/RomMode.h"
#include "link/Status.h"
#include "rom/RomFile.h"
#include "update/ProgressState.h"
#include "update/UpdateMode.h"
#include "update/UpdateRecord.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tov {

// One run of an update, made by Start and handed from stage to stage. Only the thread that
// holds it at the time touches it: the stage's worker while the stage runs, the UI thread in
// between.
struct UpdateJob {
    UpdateJob(UsbBackend& usb, const Clock& clock, std::shared_ptr<const RomFile> romFile, DeviceId device,
              UpdateMode updateMode);

    const std::shared_ptr<const RomFile> rom;
    // Refreshed by every poll of the printer.
    DeviceId printer;
    const UpdateMode mode;
    PrinterLink link;

    // The ROM mode met just before the shift command was due: NormalReady when it was sent,
    // Flush when the printer was in its update mode already.
    std::optional<RomMode> romModeAtShift;
    // The printer took the XML vendor command rather than the command-language blocks.
    bool sentXmlCommand = false;
    // The product ID under which the mode shift found the printer.
    std::optional<std::uint32_t> foundProductId;
    // The product ID under which the printer was opened for the transfer.
    std::optional<std::uint32_t> productId;
    Status status = Status::Success;
    // What the update was doing when it failed, in its own words; empty while nothing failed.
    std::string failedOperation;

    // For the log and the history: when Start made the job, on the update's clock and the calendar.
    const double startedOnClock;
    const UpdateRecord::Time started;
    const std::optional<std::string> versionBefore;
    std::optional<std::string> serialNumber;
    std::optional<std::string> romDataSha256;
    // ROM data went out to the printer, whole blocks of it counted in bytesSent.
    bool sendingBegan = false;
    std::uint64_t bytesSent = 0;
    StageSeconds stageSeconds;

    // Notes what failed and logs it with the printer; returns the status.
    [[nodiscard]] Status fail(Status failure, std::string operation);
    // The printer as log lines name it: its model, product ID and serial number, as far as known.
    [[nodiscard]] std::string printerName() const;
    // The ROM data file's name.
    [[nodiscard]] std::string romFileName() const;
    // Reads the ROM data region of the file for its SHA-256; takes as long as reading the file.
    void digestRomData();
    // The update as the history keeps it, ended now in the given state.
    [[nodiscard]] UpdateRecord record(ProgressState finalState) const;
};

} // namespace tov

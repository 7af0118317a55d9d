#pragma once

#include "link/DeviceId.h"
#include "link/PrinterLink.h"
#include "link/RomMode.h"
#include "link/Status.h"
#include "rom/RomFile.h"
#include "update/UpdateMode.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tov {

// One run of an update, made by Start and handed from stage to stage. Only the thread that
// holds it at the time touches it: the stage's worker while the stage runs, the UI thread in
// between.
struct UpdateJob {
    UpdateJob(UsbBackend& usb, const Clock& clock, std::shared_ptr<const RomFile> romFile, DeviceId device,
              UpdateMode updateMode)
        : rom(std::move(romFile)), printer(std::move(device)), mode(updateMode), link(usb, clock) {}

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
    // The product ID under which the printer was opened for the transfer.
    std::optional<std::uint32_t> productId;
    Status status = Status::Success;
};

} // namespace tov

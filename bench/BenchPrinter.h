#pragma once

#include "BenchDataFolder.h"
#include "sim/FirmwareUpdateProtocol.h"
#include "sim/VirtualUsbBus.h"

#include <cstdint>
#include <memory>

namespace tov {

// A printer of ours already in flush mode, taking the given amount of ROM data as fast as it
// comes (no pacing, no transfer latency).
inline std::shared_ptr<VirtualPrinter> attachFlushModePrinter(VirtualUsbBus& bus, std::uint64_t romBytes) {
    PrinterDescription description = PrinterDescription::standard(kBenchProductID);
    description.deviceId.version = "1.10";
    FirmwareUpdateSettings settings;
    settings.startInFlushMode = true;
    settings.expectedRomBytes = romBytes;
    std::shared_ptr<VirtualPrinter> printer = bus.attach(std::move(description));
    printer->setProtocol(std::make_shared<FirmwareUpdateProtocol>(std::move(settings)));
    return printer;
}

} // namespace tov

#include "demo/DemoPrinter.h"

#include "rom/RomReader.h"
#include "sim/FirmwareUpdateProtocol.h"
#include "sim/VirtualUsbBus.h"

namespace tov {

namespace {

constexpr std::uint16_t kDemoProductID = 0x1101;
// Back on the bus in flush mode this long after the shift command.
constexpr double kReturnSeconds = 10.0;
constexpr double kWriteSeconds = 30.0;
// The ROM data goes over the bulk-out pipe in about this time, so the send bar is seen moving.
constexpr double kSendSeconds = 6.0;

std::optional<std::uint32_t> romDataSizeIn(const std::optional<std::filesystem::path>& dataFolder) {
    if (!dataFolder) {
        return std::nullopt;
    }
    const std::optional<std::string> path = startupRomPath(*dataFolder);
    if (!path) {
        return std::nullopt;
    }
    return RomReader(*path).romDataSize();
}

} // namespace

std::shared_ptr<VirtualPrinter> attachDemoPrinter(VirtualUsbBus& bus,
                                                  const std::optional<std::filesystem::path>& dataFolder) {
    PrinterDescription description = PrinterDescription::standard(kDemoProductID);
    description.device.product = "Demo Inkjet 200";
    description.deviceId.model = "Demo Inkjet 200";
    description.deviceId.description = "TOV Demo Inkjet 200";
    description.deviceId.commandSet = "IJL";
    description.deviceId.version = "1.10";
    description.deviceId.status = "10";

    FirmwareUpdateSettings settings;
    settings.returnAfterSeconds = kReturnSeconds;
    settings.writeSeconds = kWriteSeconds;
    if (const std::optional<std::uint32_t> dataSize = romDataSizeIn(dataFolder); dataSize && *dataSize > 0) {
        settings.expectedRomBytes = *dataSize;
        settings.bytesPerSecond = *dataSize / kSendSeconds;
    }

    std::shared_ptr<VirtualPrinter> printer = bus.attach(std::move(description));
    printer->setProtocol(std::make_shared<FirmwareUpdateProtocol>(std::move(settings)));
    return printer;
}

} // namespace tov

#pragma once

#include "link/PrinterLink.h"
#include "link/RomMode.h"
#include "sim/FirmwareUpdateProtocol.h"
#include "tests/sim/support/VirtualUsb.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tov {

// One printer of ours running the update protocol, and the real link to it, on a fast clock.
// The helpers do what the host does, through the link.
struct UpdateBench {
    static constexpr std::uint16_t kProductID = VirtualUsb::kProductID;
    static constexpr std::size_t kBlockSize = 4096;

    // Printers of the caller's own (from a scenario) go on usb.bus.
    UpdateBench() = default;
    explicit UpdateBench(FirmwareUpdateSettings settings,
                         PrinterDescription description = PrinterDescription::standard(kProductID))
        : protocol(std::make_shared<FirmwareUpdateProtocol>(std::move(settings))),
          printer(usb.attach(std::move(description))) {
        printer->setProtocol(protocol);
    }

    // Opens, reads the device ID and closes: the ROM mode, or none when the printer can't be
    // opened or its device ID read.
    std::optional<RomMode> poll(std::uint16_t productID = kProductID) {
        std::optional<RomMode> mode;
        if (link.open(productID) == Status::Success) {
            mode = readMode();
        }
        link.close();
        return mode;
    }

    // On the open link.
    std::optional<RomMode> readMode() {
        DeviceId model;
        if (link.readDeviceId(model) != Status::Success) {
            return std::nullopt;
        }
        return romModeOf(model);
    }

    // Opens, sends each message as one transfer and closes: the status of the first failing step.
    Status sendMessages(const std::vector<std::vector<std::uint8_t>>& messages,
                        std::uint16_t productID = kProductID) {
        Status status = link.open(productID);
        for (const std::vector<std::uint8_t>& message : messages) {
            if (status == Status::Success) {
                status = link.send(message);
            }
        }
        link.close();
        return status;
    }

    // Sends the bytes in blocks on the open link until one fails: the bytes of the blocks that
    // went out whole.
    std::uint64_t sendRomData(std::span<const std::uint8_t> bytes) {
        std::uint64_t sent = 0;
        while (sent < bytes.size()) {
            const std::size_t length = std::min<std::uint64_t>(kBlockSize, bytes.size() - sent);
            if (link.send(bytes.subspan(sent, length)) != Status::Success) {
                break;
            }
            sent += length;
        }
        return sent;
    }

    // Polls under the product ID every 5 s, as the host does after the shift, until flush mode
    // shows or the attempts run out.
    bool awaitFlushMode(std::uint16_t productID, int attempts = 36) {
        for (int i = 0; i < attempts; ++i) {
            usb.clock.sleepFor(5.0);
            if (poll(productID) == RomMode::Flush) {
                return true;
            }
        }
        return false;
    }

    VirtualUsb usb;
    std::shared_ptr<FirmwareUpdateProtocol> protocol;
    std::shared_ptr<VirtualPrinter> printer;
    PrinterLink link{usb.backend, usb.clock};
};

} // namespace tov

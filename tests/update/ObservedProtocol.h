#pragma once

#include "sim/FirmwareUpdateProtocol.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tov {

// A device ID read as the printer answered it.
struct DeviceIdRead {
    double seconds = 0.0;
    std::string status;
};

// The update protocol of a printer of ours, with what the stage tests need around it: when its
// device ID was read and what it showed, a status shown over the protocol's own (a busy spell
// that the test ends), and a hook after every catch-up.
class ObservedProtocol final : public PrinterProtocol {
public:
    explicit ObservedProtocol(FirmwareUpdateSettings settings) : inner_(std::move(settings)) {}

    [[nodiscard]] FirmwareUpdateRecord record() const { return inner_.record(); }
    [[nodiscard]] std::vector<DeviceIdRead> deviceIdReads() const;
    // Shows this STA instead of the protocol's own from the next time the printer is asked
    // anything, until cleared. Any thread.
    void showStatus(std::optional<std::string> status);
    // Runs after every catch-up of the protocol with the printer's lock held. Set it before the
    // printer is used.
    std::function<void(PrinterContext&)> afterCatchUp;

    void attached(PrinterContext& printer) override { inner_.attached(printer); }
    void catchUp(PrinterContext& printer) override;
    void beforeDeviceId(PrinterContext& printer) override;
    [[nodiscard]] SimTransferResult bulkOut(PrinterContext& printer, std::uint8_t endpointAddress,
                                            std::span<const std::uint8_t> data) override {
        return inner_.bulkOut(printer, endpointAddress, data);
    }
    [[nodiscard]] SimTransferResult bulkIn(PrinterContext& printer, std::uint8_t endpointAddress,
                                           std::span<std::uint8_t> buffer) override {
        return inner_.bulkIn(printer, endpointAddress, buffer);
    }

private:
    FirmwareUpdateProtocol inner_;
    mutable std::mutex mutex_;
    std::optional<std::string> shownStatus_;
    std::vector<DeviceIdRead> reads_;
};

} // namespace tov

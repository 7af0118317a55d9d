/*
 * Wraps FirmwareUpdateProtocol, recording each device ID read and laying a status chosen by the
 * test over the protocol's own after each catch-up.
 */
#include "ObservedProtocol.h"

namespace tov {

std::vector<DeviceIdRead> ObservedProtocol::deviceIdReads() const {
    const std::lock_guard lock(mutex_);
    return reads_;
}

void ObservedProtocol::showStatus(std::optional<std::string> status) {
    const std::lock_guard lock(mutex_);
    shownStatus_ = std::move(status);
}

void ObservedProtocol::catchUp(PrinterContext& printer) {
    inner_.catchUp(printer);
    std::optional<std::string> shown;
    {
        const std::lock_guard lock(mutex_);
        // Copied under the lock and released before the calls below, since afterCatchUp may call
        // deviceIdReads, which takes this same mutex.
        shown = shownStatus_;
    }
    // inner_.catchUp ran first, so the shown status wins.
    if (shown && printer.deviceId().status != shown) {
        printer.setStatus(*shown);
    }
    if (afterCatchUp) {
        afterCatchUp(printer);
    }
}

void ObservedProtocol::beforeDeviceId(PrinterContext& printer) {
    inner_.beforeDeviceId(printer);
    const std::lock_guard lock(mutex_);
    reads_.push_back({printer.now(), printer.deviceId().status.value_or("")});
}

} // namespace tov

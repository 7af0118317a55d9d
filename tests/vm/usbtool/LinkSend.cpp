#include "LinkSend.h"

#include "link/Clock.h"
#include "link/TOVSendReadUSB.h"
#include "link/libusb/LibusbPlatform.h"

#include <algorithm>
#include <cstdio>

namespace tov::vm {

namespace {

constexpr std::size_t kBlockSize = 4096;

bool report(const char* step, Status status) {
    std::printf("link-%s: 0x%X\n", step, toUInt(status));
    return isSuccess(status);
}

} // namespace

int linkSend(std::uint16_t productID, std::span<const std::uint8_t> bytes) {
    const RealClock clock;
    LibusbPlatform platform;
    TOVSendReadUSB link(platform, clock);
    if (!report("find", link.findUSBDeviceWithProductID(productID))) {
        return 1;
    }
    const bool opened = report("open", link.openUSBPortWithProductID(productID));
    if (!opened) {
        (void)link.closeUSBPort();
        return 1;
    }
    const std::optional<std::string> deviceID = link.deviceID();
    std::printf("link-device-id: %s\n", deviceID ? deviceID->c_str() : "(none)");

    const double start = clock.now();
    std::size_t sent = 0;
    Status status = Status::Success;
    while (sent < bytes.size() && isSuccess(status)) {
        const long length = static_cast<long>(std::min(kBlockSize, bytes.size() - sent));
        status = link.sendRomDataBytes(bytes.data() + sent, &length);
        if (isSuccess(status)) {
            sent += static_cast<std::size_t>(length);
        }
    }
    const double seconds = clock.now() - start;
    (void)report("send", status);
    std::printf("link-send: %zu bytes in %.3f s, %.2f MB/s\n", sent, seconds,
                seconds > 0 ? static_cast<double>(sent) / seconds / 1e6 : 0.0);
    (void)report("close", link.closeUSBPort());
    return isSuccess(status) && deviceID ? 0 : 1;
}

} // namespace tov::vm

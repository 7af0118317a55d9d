/*
 * Sends bytes to a real printer over libusb through PrinterLink and prints a line for each step:
 * find, open, device ID read, sending and close. Sending goes in blocks of at most 4096 bytes and
 * stops at the first failure. The rate printed is what the link achieved.
 */
#include "LinkSend.h"

#include "link/Clock.h"
#include "link/PrinterLink.h"
#include "link/libusb/LibusbBackend.h"

#include <algorithm>
#include <cstdio>

namespace tov::vm {

namespace {

constexpr std::size_t kBlockSize = 4096;

// Prints the step's status in hex and tells whether it succeeded.
bool report(const char* step, Status status) {
    std::printf("link-%s: 0x%X\n", step, toUInt(status));
    return isSuccess(status);
}

} // namespace

int linkSend(std::uint16_t productID, std::span<const std::uint8_t> bytes) {
    const RealClock clock;
    LibusbBackend usb;
    PrinterLink link(usb, clock);
    if (!report("find", link.findPrinter(productID))) {
        return 1;
    }
    if (!report("open", link.open(productID))) {
        return 1;
    }
    const std::optional<std::string> deviceID = link.readDeviceIdText();
    std::printf("link-device-id: %s\n", deviceID ? deviceID->c_str() : "(none)");

    const double start = clock.now();
    std::size_t sent = 0;
    Status status = Status::Success;
    // 10000 bytes go as 4096, 4096 and 1808. A failed block isn't counted, so sent holds only
    // whole blocks that succeeded.
    while (sent < bytes.size() && isSuccess(status)) {
        const std::size_t length = std::min(kBlockSize, bytes.size() - sent);
        status = link.send(bytes.subspan(sent, length));
        if (isSuccess(status)) {
            sent += length;
        }
    }
    const double seconds = clock.now() - start;
    (void)report("send", status);
    // Megabytes are 10^6 bytes. With no measurable time the rate is printed as 0.
    std::printf("link-send: %zu bytes in %.3f s, %.2f MB/s\n", sent, seconds,
                seconds > 0 ? static_cast<double>(sent) / seconds / 1e6 : 0.0);
    link.close();
    std::printf("link-close: done\n");
    // Succeeds only when every block was sent and a device ID was read.
    return isSuccess(status) && deviceID ? 0 : 1;
}

} // namespace tov::vm

#pragma once

#include "UsbDevicePlace.h"
#include "sim/SimTypes.h"
#include "sim/VirtualUsbBus.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tov {

// Shows the printers of a virtual USB bus to the real libusb of this process through a umockdev
// testbed: each present printer gets a sysfs entry on bus 1 (its port on the root hub in attach
// order), a usbfs node /dev/bus/usb/001/DDD, and an ioctl handler that serves it. The process
// must run under umockdev's preload library, and only one testbed may exist at a time.
class UmockdevUsbBus {
public:
    explicit UmockdevUsbBus(VirtualUsbBus& bus);
    UmockdevUsbBus(const UmockdevUsbBus&) = delete;
    UmockdevUsbBus& operator=(const UmockdevUsbBus&) = delete;
    ~UmockdevUsbBus();

    // Whether umockdev's preload library is in this process.
    [[nodiscard]] static bool inMockEnvironment();

    // Brings the testbed in line with the bus, as the kernel and udev would: a printer that came on
    // the bus (or came back, under a new device address) is listed, one that left is removed, and
    // for the listed ones the kernel driver links, the current alternate settings and the access
    // to the device node (read-only while the printer refuses access) are updated. Programs see
    // new printers when they next enumerate; requests on open nodes always reach the printer.
    void sync();

    // Where a printer is listed now.
    [[nodiscard]] std::optional<UsbDevicePlace> placeOf(const std::shared_ptr<VirtualPrinter>& printer) const;
    // Path of the testbed's copy of a /sys or /dev path.
    [[nodiscard]] std::string testbedPath(const std::string& path) const;

    // Asked once for each URB as it is submitted: the time-out the program gave its transfer,
    // which the printer records (a URB carries none).
    void setTimeoutSource(std::function<SimTimeout()> source);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tov

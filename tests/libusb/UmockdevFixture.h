#pragma once

#include "LibusbTimeoutProbe.h"
#include "link/Clock.h"
#include "link/libusb/LibusbBackend.h"
#include "sim/VirtualUsbBus.h"
#include "sim/umockdev/UmockdevUsbBus.h"
#include "tests/sim/support/Printing.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tov::testing {

inline constexpr std::uint16_t kProductID = 0x1001;
inline constexpr std::uint16_t kOtherProductID = 0x10D6;

// Printers on a virtual bus, shown to the real libusb through umockdev, and the libusb backend.
// The printers record the time-outs that libusb was given.
class UmockdevFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(UmockdevUsbBus::inMockEnvironment()) << "run under umockdev-wrapper";
        (void)takeLibusbTimeout();
        testbed_.setTimeoutSource(&takeLibusbTimeout);
    }

    std::shared_ptr<VirtualPrinter> attach(PrinterDescription description) {
        auto printer = bus_.attach(std::move(description));
        testbed_.sync();
        return printer;
    }
    std::shared_ptr<VirtualPrinter> attachStandard(std::uint16_t productID = kProductID) {
        return attach(PrinterDescription::standard(productID));
    }

    // The devices that the backend lists with our vendor ID and the product ID.
    std::vector<UsbDevice> devicesMatching(UsbBackend& backend, std::uint16_t productID = kProductID);
    // The first of them, opened; null when there is none or it does not open.
    std::unique_ptr<UsbDeviceHandle> openFirst(UsbBackend& backend, std::uint16_t productID = kProductID);
    // The first printer, opened, taken from its kernel driver and its interface 0 claimed: the
    // state in which the link moves bytes.
    std::unique_ptr<UsbDeviceHandle> openPrinterInterface(std::uint16_t productID = kProductID);

    ScaledClock clock_{1000.0};
    VirtualUsbBus bus_{clock_};
    UmockdevUsbBus testbed_{bus_};
    LibusbBackend usb_;
};

} // namespace tov::testing

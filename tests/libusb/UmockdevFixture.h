#pragma once

#include "link/Clock.h"
#include "link/libusb/LibusbPlatform.h"
#include "sim/VirtualUsbBus.h"
#include "sim/umockdev/UmockdevUsbBus.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tov::testing {

inline constexpr std::uint16_t kProductID = 0x1001;
inline constexpr std::uint16_t kOtherProductID = 0x10D6;

// Printers on a virtual bus, shown to the real libusb through umockdev, and the libusb platform.
class UmockdevFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(UmockdevUsbBus::inMockEnvironment()) << "run under umockdev-wrapper";
    }

    std::shared_ptr<VirtualPrinter> attach(PrinterDescription description) {
        auto printer = bus_.attach(std::move(description));
        testbed_.sync();
        return printer;
    }
    std::shared_ptr<VirtualPrinter> attachStandard(std::uint16_t productID = kProductID) {
        return attach(PrinterDescription::standard(productID));
    }

    // The device references of the printers matching (vendor, product); the registry stays open.
    std::vector<UsbRef> devicesMatching(UsbRef registry, std::int32_t vendorID, std::int32_t productID);
    // A device reference for the first printer with the product ID (nullopt-like 0 when none).
    UsbRef firstDevice(std::uint16_t productID = kProductID);
    // The first interface of an open device that matches the request, not yet open (0 when none).
    UsbRef firstInterface(UsbRef device, const UsbInterfaceRequest& request);
    // Device opened (with seize) and its printer interface opened: the state the link works in.
    UsbRef openPrinterInterface(std::uint16_t productID = kProductID);

    ScaledClock clock_{1000.0};
    VirtualUsbBus bus_{clock_};
    UmockdevUsbBus testbed_{bus_};
    LibusbPlatform platform_; // after the testbed: its contexts see the testbed
};

// The bidirectional printer interface in any alternate setting.
inline constexpr UsbInterfaceRequest kPrinterRequest{7, 1, 2, kUsbFindInterfaceDontCare};

} // namespace tov::testing

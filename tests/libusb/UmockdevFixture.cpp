#include "UmockdevFixture.h"

#include "BuildConfig.h"

namespace tov::testing {

std::vector<UsbRef> UmockdevFixture::devicesMatching(UsbRef registry, std::int32_t vendorID,
                                                     std::int32_t productID) {
    std::vector<UsbRef> devices;
    UsbRef iterator = 0;
    EXPECT_EQ(platform_.matchDevices(registry, vendorID, productID, &iterator), kUsbSuccess);
    for (UsbRef entry = platform_.iteratorNext(iterator); entry != 0;
         entry = platform_.iteratorNext(iterator)) {
        UsbRef device = 0;
        EXPECT_EQ(platform_.createDeviceInterface(entry, &device), kUsbSuccess);
        platform_.releaseObject(entry);
        devices.push_back(device);
    }
    platform_.releaseObject(iterator);
    return devices;
}

UsbRef UmockdevFixture::firstDevice(std::uint16_t productID) {
    UsbRef registry = 0;
    EXPECT_EQ(platform_.openRegistry(&registry), kUsbSuccess);
    const std::vector<UsbRef> devices = devicesMatching(registry, kUsbVendorID, productID);
    for (std::size_t i = 1; i < devices.size(); ++i) {
        platform_.releaseObject(devices[i]);
    }
    platform_.closeRegistry(registry); // the device keeps its context
    return devices.empty() ? 0 : devices.front();
}

UsbRef UmockdevFixture::firstInterface(UsbRef device, const UsbInterfaceRequest& request) {
    UsbRef iterator = 0;
    EXPECT_EQ(platform_.createInterfaceIterator(device, request, &iterator), kUsbSuccess);
    const UsbRef entry = platform_.iteratorNext(iterator);
    UsbRef interface = 0;
    if (entry != 0) {
        EXPECT_EQ(platform_.createInterfaceInterface(entry, &interface), kUsbSuccess);
        platform_.releaseObject(entry);
    }
    platform_.releaseObject(iterator);
    return interface;
}

UsbRef UmockdevFixture::openPrinterInterface(std::uint16_t productID) {
    const UsbRef device = firstDevice(productID);
    EXPECT_NE(device, 0U);
    EXPECT_EQ(platform_.openDeviceSeize(device), kUsbSuccess);
    const UsbRef interface = firstInterface(device, kPrinterRequest);
    EXPECT_NE(interface, 0U);
    EXPECT_EQ(platform_.openInterface(interface), kUsbSuccess);
    return interface;
}

} // namespace tov::testing

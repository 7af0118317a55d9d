#pragma once

#include "link/UsbPlatform.h"
#include "sim/VirtualUsbBus.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tov {

// Platform operations that a test can make fail, each answering kUsbError while it is set.
enum class SimPlatformFault : std::uint8_t {
    OpenRegistry,
    MatchDevices,
    CreateDeviceInterface,
    CreateInterfaceIterator,
    CreateInterfaceInterface,
    CreateEventSource,
};

// The UsbPlatform that serves a VirtualUsbBus in-process. A device open takes the printer
// interfaces (class 7) for this platform as one client of the printer; open with seize detaches
// the kernel driver from them first and attaches it again at close. Transfers are made on the
// printer at once; their completions wait in the calling thread's loop until runCurrentLoop.
// Every reference handed out stays in a table until it is given back, so that tests can
// assert that nothing leaks.
class SimUsbPlatform final : public UsbPlatform {
public:
    explicit SimUsbPlatform(VirtualUsbBus& bus);
    ~SimUsbPlatform() override;

    // References handed out and not yet given back.
    [[nodiscard]] std::size_t liveReferences() const;
    // References handed out so far, given back or not: whether a caller touched the platform.
    [[nodiscard]] std::size_t referencesMade() const;
    void setFault(SimPlatformFault fault, bool failing);

    [[nodiscard]] UsbReturn openRegistry(UsbRef* registry) override;
    void closeRegistry(UsbRef registry) override;
    [[nodiscard]] UsbReturn matchDevices(UsbRef registry, std::int32_t vendorID, std::int32_t productID,
                                         UsbRef* iterator) override;
    [[nodiscard]] UsbRef iteratorNext(UsbRef iterator) override;
    void releaseObject(UsbRef object) override;

    [[nodiscard]] UsbReturn createDeviceInterface(UsbRef deviceEntry, UsbRef* device) override;
    [[nodiscard]] UsbReturn openDevice(UsbRef device) override;
    [[nodiscard]] UsbReturn openDeviceSeize(UsbRef device) override;
    void closeDevice(UsbRef device) override;
    [[nodiscard]] UsbReturn createInterfaceIterator(UsbRef device, const UsbInterfaceRequest& request,
                                                    UsbRef* iterator) override;

    [[nodiscard]] UsbReturn createInterfaceInterface(UsbRef interfaceEntry, UsbRef* interface) override;
    [[nodiscard]] UsbReturn openInterface(UsbRef interface) override;
    void closeInterface(UsbRef interface) override;
    [[nodiscard]] UsbReturn getInterfaceNumber(UsbRef interface, std::uint8_t* number) override;
    [[nodiscard]] UsbReturn getNumEndpoints(UsbRef interface, std::uint8_t* count) override;
    [[nodiscard]] UsbReturn setAlternateInterface(UsbRef interface, std::uint8_t alternateSetting) override;
    [[nodiscard]] UsbReturn getPipeProperties(UsbRef interface, std::uint8_t pipeRef,
                                              UsbPipeProperties* properties) override;
    [[nodiscard]] UsbReturn getConfigurationValue(UsbRef interface, std::uint8_t* value) override;
    [[nodiscard]] UsbReturn getAlternateSetting(UsbRef interface, std::uint8_t* alternateSetting) override;
    [[nodiscard]] UsbReturn controlRequest(UsbRef interface, UsbControlRequest& request) override;

    [[nodiscard]] UsbReturn writePipeAsync(UsbRef interface, std::uint8_t pipeRef, const void* buffer,
                                           std::uint32_t size, std::uint32_t noDataTimeoutMs,
                                           std::uint32_t completionTimeoutMs, UsbCompletion callback,
                                           void* context) override;
    [[nodiscard]] UsbReturn readPipeAsync(UsbRef interface, std::uint8_t pipeRef, void* buffer,
                                          std::uint32_t size, std::uint32_t noDataTimeoutMs,
                                          std::uint32_t completionTimeoutMs, UsbCompletion callback,
                                          void* context) override;

    [[nodiscard]] UsbReturn createInterfaceAsyncEventSource(UsbRef interface, UsbRef* source) override;
    void addSourceToCurrentLoop(UsbRef source) override;
    void removeSourceFromCurrentLoop(UsbRef source) override;
    void runCurrentLoop() override;
    void stopCurrentLoop() override;

private:
    struct Object;
    struct Loop;

    [[nodiscard]] UsbRef addObject(Object object);
    [[nodiscard]] UsbReturn openDeviceAs(UsbRef device, bool seize);
    void closeDeviceLocked(UsbRef device);
    void closeInterfaceLocked(UsbRef interface);
    [[nodiscard]] UsbReturn startBulk(UsbRef interface, std::uint8_t pipeRef, bool in, void* buffer,
                                      std::uint32_t size, UsbCompletion callback, void* context);
    [[nodiscard]] bool failing(SimPlatformFault fault) const { return faults_.contains(fault); }
    [[nodiscard]] Loop& currentLoop();

    VirtualUsbBus& bus_;
    mutable std::mutex mutex_;
    UsbRef nextRef_ = 1;
    std::map<UsbRef, std::unique_ptr<Object>> objects_;
    std::set<SimPlatformFault> faults_;
    std::map<std::thread::id, std::unique_ptr<Loop>> loops_;
};

} // namespace tov

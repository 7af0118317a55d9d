#pragma once

#include "link/UsbPlatform.h"

#include <memory>

namespace tov {

// The USB platform on libusb-1.0. A registry connection is a libusb context; a printer interface
// is held by another client when a kernel driver is bound to it or its claim is refused.
// Bulk transfers run synchronously (libusb_bulk_transfer) on the thread that starts them, and
// their completion is delivered on that thread by runCurrentLoop. The caller waits in its loop
// either way, and so no libusb transfer is ever in flight outside a call: closing a device or
// destroying the platform never has to cancel one. Everything still held is freed when the
// platform is destroyed. Every reference may be used from any thread, one thread at a time.
class LibusbPlatform final : public UsbPlatform {
public:
    LibusbPlatform();
    ~LibusbPlatform() override;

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

    // How many references are held at the moment (for leak checks).
    [[nodiscard]] std::size_t heldReferenceCount() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tov

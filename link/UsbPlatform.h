#pragma once

#include <cstddef>
#include <cstdint>

namespace tov {

// Reference to an object that the platform owns: a registry connection, an iterator, a
// device or interface entry, an open device or interface, or an event source. 0 is none.
// Every reference handed out is given back exactly once, with the operation named at its
// producer; the platform frees what is still held when it is destroyed.
using UsbRef = std::uint32_t;

// Status of a platform operation or of a transfer completion; 0 is success.
using UsbReturn = std::int32_t;

inline constexpr UsbReturn kUsbSuccess = 0;
inline constexpr UsbReturn kUsbError = static_cast<UsbReturn>(0xE00002BC);
inline constexpr UsbReturn kUsbNoDevice = static_cast<UsbReturn>(0xE00002C0);    // unplugged
inline constexpr UsbReturn kUsbBadArgument = static_cast<UsbReturn>(0xE00002C2); // no such pipe, bad ref
inline constexpr UsbReturn kUsbExclusiveAccess =
    static_cast<UsbReturn>(0xE00002C5);                                           // another client holds it
inline constexpr UsbReturn kUsbNotPermitted = static_cast<UsbReturn>(0xE00002E2); // no access right
inline constexpr UsbReturn kUsbTimeout = static_cast<UsbReturn>(0xE00002D6);
inline constexpr UsbReturn kUsbPipeStalled = static_cast<UsbReturn>(0xE000404F);

// Any alternate setting (or class, subclass, protocol) in an interface request.
inline constexpr std::uint16_t kUsbFindInterfaceDontCare = 0xFFFF;

struct UsbInterfaceRequest {
    std::uint16_t interfaceClass = kUsbFindInterfaceDontCare;
    std::uint16_t interfaceSubClass = kUsbFindInterfaceDontCare;
    std::uint16_t interfaceProtocol = kUsbFindInterfaceDontCare;
    std::uint16_t alternateSetting = kUsbFindInterfaceDontCare;
};

enum class UsbDirection : std::uint8_t { Out = 0, In = 1, Any = 3 };
enum class UsbTransferType : std::uint8_t {
    Control = 0,
    Isochronous = 1,
    Bulk = 2,
    Interrupt = 3,
    Any = 0xFF
};

struct UsbPipeProperties {
    UsbDirection direction = UsbDirection::Out;
    std::uint8_t number = 0; // endpoint number without the direction bit
    UsbTransferType transferType = UsbTransferType::Control;
    std::uint16_t maxPacketSize = 0;
    std::uint8_t interval = 0;
};

// A control request on the interface's default pipe.
struct UsbControlRequest {
    std::uint8_t bmRequestType = 0;
    std::uint8_t bRequest = 0;
    std::uint16_t wValue = 0;
    std::uint16_t wIndex = 0;
    std::uint16_t wLength = 0;
    void* data = nullptr; // wLength bytes
    std::uint32_t noDataTimeoutMs = 0;
    std::uint32_t completionTimeoutMs = 0; // 0: none
    std::uint32_t lengthDone = 0;          // out: bytes moved
};

// Completion of an asynchronous transfer: the context given at the start, the transfer's
// status and, in extra, the number of bytes moved.
using UsbCompletion = void (*)(void* context, UsbReturn result, std::uintptr_t extra);

// The USB operations that the printer link needs and nothing else. One implementation talks
// to the real USB stack (link/libusb), another serves the virtual printer in-process (sim/).
// Callers use one object from one thread at a time, except that several threads may hold
// different references; implementations guard their own tables.
class UsbPlatform {
public:
    UsbPlatform() = default;
    UsbPlatform(const UsbPlatform&) = delete;
    UsbPlatform& operator=(const UsbPlatform&) = delete;
    virtual ~UsbPlatform() = default;

    // --- Registry connection.
    [[nodiscard]] virtual UsbReturn openRegistry(UsbRef* registry) = 0;
    virtual void closeRegistry(UsbRef registry) = 0;

    // --- Devices whose vendor and product ID equal the given ones, in the platform's order.
    // The iterator and each entry it yields are given back with releaseObject.
    [[nodiscard]] virtual UsbReturn matchDevices(UsbRef registry, std::int32_t vendorID,
                                                 std::int32_t productID, UsbRef* iterator) = 0;
    // The next entry of an iterator (devices or interfaces), 0 at the end.
    [[nodiscard]] virtual UsbRef iteratorNext(UsbRef iterator) = 0;
    virtual void releaseObject(UsbRef object) = 0;

    // --- Devices. createDeviceInterface gives a device reference for an entry (given back with
    // releaseObject); openDevice takes the device for this client and answers kUsbExclusiveAccess
    // when another client (a kernel driver or another program) holds its printer interface;
    // openDeviceSeize takes it from a kernel driver that holds it (the driver gets it back at
    // closeDevice) and still answers kUsbExclusiveAccess when another program holds it.
    [[nodiscard]] virtual UsbReturn createDeviceInterface(UsbRef deviceEntry, UsbRef* device) = 0;
    [[nodiscard]] virtual UsbReturn openDevice(UsbRef device) = 0;
    [[nodiscard]] virtual UsbReturn openDeviceSeize(UsbRef device) = 0;
    virtual void closeDevice(UsbRef device) = 0;

    // Interfaces of the open device's current configuration that have an alternate setting
    // matching the request, by interface number; the iterator and its entries are given back
    // with releaseObject.
    [[nodiscard]] virtual UsbReturn createInterfaceIterator(UsbRef device, const UsbInterfaceRequest& request,
                                                            UsbRef* iterator) = 0;

    // --- Interfaces. createInterfaceInterface gives an interface reference for an entry (given
    // back with releaseObject); openInterface claims it in its current alternate setting (0
    // after claiming).
    [[nodiscard]] virtual UsbReturn createInterfaceInterface(UsbRef interfaceEntry, UsbRef* interface) = 0;
    [[nodiscard]] virtual UsbReturn openInterface(UsbRef interface) = 0;
    virtual void closeInterface(UsbRef interface) = 0;
    [[nodiscard]] virtual UsbReturn getInterfaceNumber(UsbRef interface, std::uint8_t* number) = 0;
    // Endpoints of the current alternate setting, the default pipe not counted.
    [[nodiscard]] virtual UsbReturn getNumEndpoints(UsbRef interface, std::uint8_t* count) = 0;
    [[nodiscard]] virtual UsbReturn setAlternateInterface(UsbRef interface,
                                                          std::uint8_t alternateSetting) = 0;
    // Pipe reference n (1-based) is endpoint n-1 of the current alternate setting; a reference
    // past the last endpoint (or 0) fails.
    [[nodiscard]] virtual UsbReturn getPipeProperties(UsbRef interface, std::uint8_t pipeRef,
                                                      UsbPipeProperties* properties) = 0;
    [[nodiscard]] virtual UsbReturn getConfigurationValue(UsbRef interface, std::uint8_t* value) = 0;
    [[nodiscard]] virtual UsbReturn getAlternateSetting(UsbRef interface, std::uint8_t* alternateSetting) = 0;
    // Synchronous; needs no event loop.
    [[nodiscard]] virtual UsbReturn controlRequest(UsbRef interface, UsbControlRequest& request) = 0;

    // --- Asynchronous bulk transfers. The completion runs on the thread that started the
    // transfer, from runCurrentLoop, once the interface's event source has been added to that
    // thread's loop. A transfer on a pipe that is not bulk in the right direction, or on pipe
    // reference 0, cannot be started.
    [[nodiscard]] virtual UsbReturn writePipeAsync(UsbRef interface, std::uint8_t pipeRef, const void* buffer,
                                                   std::uint32_t size, std::uint32_t noDataTimeoutMs,
                                                   std::uint32_t completionTimeoutMs, UsbCompletion callback,
                                                   void* context) = 0;
    [[nodiscard]] virtual UsbReturn readPipeAsync(UsbRef interface, std::uint8_t pipeRef, void* buffer,
                                                  std::uint32_t size, std::uint32_t noDataTimeoutMs,
                                                  std::uint32_t completionTimeoutMs, UsbCompletion callback,
                                                  void* context) = 0;

    // --- The calling thread's event loop. The source is given back with releaseObject.
    [[nodiscard]] virtual UsbReturn createInterfaceAsyncEventSource(UsbRef interface, UsbRef* source) = 0;
    virtual void addSourceToCurrentLoop(UsbRef source) = 0;
    virtual void removeSourceFromCurrentLoop(UsbRef source) = 0;
    // Delivers completions on the calling thread until stopCurrentLoop is called from one.
    virtual void runCurrentLoop() = 0;
    virtual void stopCurrentLoop() = 0;
};

} // namespace tov
